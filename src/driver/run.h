// SPDX-License-Identifier: MIT
// The run from the command line to the rewritten target file.
#pragma once

#include <string>
#include <vector>

#include "base/console.h"
#include "base/exit_status.h"
#include "base/fault.h"
#include "base/messages.h"
#include "driver/diagnostic_forms.h"
#include "platform/target_file.h"
#include "reader/reader.h"
#include "reader/text_file.h"

namespace zel {

struct Platform {
  Console& out;
  FileOpener& files;
  FileIo& io;
  Console& err;  // standard error: reasons from the system, warnings
  // The bytes one pass may read before #include stops opening files.
  uint64_t read_budget = kReadBudget;
  // Standard error for Shift_JIS texts (diagnostics, warnings); null: err.
  Console* err_texts = nullptr;
  Lang lang = Lang::ja;  // from the environment (message_lang); --lang overrides it
};

// Runs the program with its arguments (the program name not among them) and
// returns its exit status: 0 when the image was written, 1 when diagnostics
// kept it from being written, or the status of a fatal stop (negative ones
// are seen as their low 8 bits).
int run(const std::vector<std::string>& args, Platform& platform);

// The progress line of a pass: "[ Path 1 ]" or "[ Path 2 ]".
void print_pass_line(PassNo pass, Console& out);

// Where and how a run reports.
struct Reporting {
  Console& out;
  Console& err;
  Console& err_texts;
  Lang lang = Lang::ja;
  DiagnosticForm form = DiagnosticForm::classic;
};

// A fault of the input as the forms of the diagnostics tell it.
FatalStop fatal_stop_of(const Fault& fault, Lang lang);

// What a fault prints (its text on standard output; the system's reason on
// standard error, in the form of the diagnostics for a fault of the input,
// first for one of the command line, with the usage behind its text), and
// the exit status it ends the run with.
ExitStatus report_fault(const Fault& fault, const Reporting& how);

}  // namespace zel
