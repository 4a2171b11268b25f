// The run from the command line to the rewritten target file.
#pragma once

#include <string>
#include <vector>

#include "base/console.h"
#include "base/exit_status.h"
#include "image/target_file.h"
#include "reader/input_stop.h"
#include "reader/pass.h"
#include "reader/text_file.h"

namespace zel {

struct Platform {
  Console& out;
  FileOpener& files;
  FileIo& io;
  Console& err;  // standard error: reasons from the system, warnings
  // The bytes one pass may read before #include stops opening files.
  uint64_t read_budget = kReadBudget;
};

// Runs the program with its arguments (the program name not among them) and
// returns its exit status: 0 when the image was written, 1 when diagnostics
// kept it from being written, or the status of a fatal stop (negative ones
// are seen as their low 8 bits).
int run(const std::vector<std::string>& args, Platform& platform);

// The progress line of a pass: "[ Path 1 ]" or "[ Path 2 ]".
void print_pass_line(PassNo pass, Console& out);

// What a fault of the input prints (its text on `out`, the system's reason
// on `err`), and the exit status it ends the run with.
ExitStatus report_input_stop(const InputStop& stop, Console& out, Console& err);

}  // namespace zel
