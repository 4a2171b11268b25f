// The exit statuses of zelcust, and the stop that carries one from where the
// run ends to main. Negative statuses are seen as their low 8 bits.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "base/messages.h"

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

// A fatal stop: the run ends with `status`. Thrown where the stop happens
// and caught only by the run's entry point, which prints `text` (with `word`
// in it) on standard output, where one is given, and shows `reason` (the
// system's, in English) on standard error.
struct Stop {
  explicit Stop(ExitStatus s, std::string r = {}) : status(s), reason(std::move(r)) {}
  Stop(ExitStatus s, Text t, std::string w, std::string r)
      : status(s), reason(std::move(r)), text(t), word(std::move(w)) {}
  ExitStatus status;
  std::string reason;  // "<name>: <what the system said>", or empty
  std::optional<Text> text;
  std::string word;  // the file the text names
};

}  // namespace zel
