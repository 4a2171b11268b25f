// A fault of the input that ends the run at once. The reader says what
// happened; the program chooses what it prints and its exit status.
#pragma once

#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/diagnostics.h"
#include "reader/statement.h"

namespace zel {

struct InputStop {
  enum class Kind {
    cannot_open,    // the file cannot be opened (error: why)
    ambiguous,      // the name fits several files but for letter case (matches)
    cannot_read,    // a read failed part-way (error: why)
    too_large,      // a file that is not a regular one holds too much
    undefined_def,  // a %name call names no #def (its diagnostic is out)
  };
  Kind kind;
  PassNo pass;
  std::string file;
  int error = 0;
  std::vector<std::string> matches;
  // The line the stop comes from: the #include that names the file.
  std::optional<SourceSite> where = std::nullopt;
  // The reason where the errno alone would mislead.
  std::string reason = {};
};

// Ends the run for a read of `file` that failed with `error`: no memory as
// such, a file that is too large, or a read error with `reason`.
[[noreturn]] inline void stop_reading(PassNo pass, const std::string& file, int error, std::string reason) {
  if (error == ENOMEM) throw std::bad_alloc();
  throw InputStop{error == EFBIG ? InputStop::Kind::too_large : InputStop::Kind::cannot_read,
                  pass, file, error, {}, std::nullopt, std::move(reason)};
}

}  // namespace zel
