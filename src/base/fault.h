// SPDX-License-Identifier: MIT
// A fault that ends a run, as data: the exit status, the text it prints on
// standard output (with the file it names), the system's reason in English
// for standard error, and where it lies. Made where the fault happens and
// carried up to the top of its program, which alone prints it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/diagnostics.h"
#include "base/exit_status.h"
#include "base/messages.h"

namespace zel {

struct Fault {
  explicit Fault(ExitStatus s, std::string r = {}) : status(s), reason(std::move(r)) {}
  Fault(ExitStatus s, Text t, std::string w, std::string r)
      : status(s), reason(std::move(r)), text(t), word(std::move(w)) {}
  ExitStatus status;
  // "<name>: <what the system said>", or empty; for a fault of the input,
  // what the system said of `word` alone.
  std::string reason;
  std::optional<Text> text;
  std::string word;  // the file the text names
  // A configuration file that cannot be opened or read: told in the form of
  // the diagnostics, at `where` (the #include line that names it) or at the
  // file itself.
  bool of_input = false;
  std::optional<SourceSite> where;
  std::vector<SourceSite> includes;  // the #include lines that lead to `where`
  // A fault of the command line: the usage follows its text, and the reason
  // comes first, as getopt says it.
  enum class Usage { none, brief, full };
  Usage usage = Usage::none;
};

}  // namespace zel
