// SPDX-License-Identifier: MIT
// The exit statuses of zelcust. Negative statuses are seen as their low 8
// bits.
#pragma once

namespace zel {

#define ZEL_EXIT_STATUSES(X)                                                      \
  X(ok, 0)                   /* done: the image written, or what was asked */    \
  X(diagnostics, 1)          /* faults in the configuration; nothing written */   \
  X(no_memory, 2)            /* not enough memory; nothing written */             \
  X(output_failed, 3)        /* written, but standard output failed after it */   \
  X(input_failed, 4)         /* a configuration file cannot be opened or read */  \
  X(usage, 6)                /* -? or a bad option */                             \
  X(target_failed, -2)       /* the output file is refused or cannot be written */ \
  X(too_many_arguments, -1)  /* more than three arguments */

enum class ExitStatus {
#define ZEL_STATUS(name, value) name = value,
  ZEL_EXIT_STATUSES(ZEL_STATUS)
#undef ZEL_STATUS
};

// Whether `status` is one the program ends with.
constexpr bool is_exit_status(int status) {
#define ZEL_STATUS(name, value) if (status == (value)) return true;
  ZEL_EXIT_STATUSES(ZEL_STATUS)
#undef ZEL_STATUS
  return false;
}

}  // namespace zel
