// SPDX-License-Identifier: MIT
// The faults of the input that end a compile at once: a configuration file
// that cannot be opened or read. Thrown inside the reader and handed back in
// the compile's result.
#pragma once

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/fault.h"
#include "base/files.h"
#include "reader/statement.h"

namespace zel {

// A file that cannot be opened, or whose name fits several files but for
// letter case (`matches`); `includer` is the #include line that names it
// (null for the configuration itself). Pass 2 cannot open what pass 1
// could: the configuration has gone meanwhile.
[[noreturn]] inline void stop_opening(PassNo pass, const std::string& file, int error,
                                      const std::vector<std::string>& matches, const SourcePosition* includer) {
  Fault f(ExitStatus::input_failed);
  f.word = file;
  f.of_input = true;
  if (includer) {
    f.where = SourceSite{std::string(includer->name), includer->line, std::string(includer->path)};
    f.includes.assign(includer->includes.begin(), includer->includes.end());
  }
  if (matches.empty()) {
    f.text = pass == PassNo::one ? Text::kFileNotFound : Text::kConfigCannotOpen;
    f.reason = std::strerror(error);
  } else {
    f.text = Text::kAmbiguousName;
    f.reason = "fits more than one file but for letter case:";
    for (const std::string& m : matches) f.reason += (f.reason.ends_with(':') ? " " : ", ") + m;
  }
  throw f;
}

// Ends the compile for a read of `file` that failed with `error`: no memory
// as such, a file that is not a regular one and holds too much, or a read
// error with `reason` (the error's own words where there is none).
[[noreturn]] inline void stop_reading(const std::string& file, int error, std::string reason) {
  if (error == ENOMEM) throw std::bad_alloc();
  Fault f(ExitStatus::input_failed);
  f.word = file;
  f.of_input = true;
  if (error == EFBIG) {
    f.text = Text::kFileTooLarge;
    f.reason = "more than " + std::to_string(kSpoolLimit >> 20) + " MiB from a file that is not a regular one";
  } else {
    f.text = Text::kFileCannotRead;
    f.reason = reason.empty() ? std::strerror(error) : std::move(reason);
  }
  throw f;
}

}  // namespace zel
