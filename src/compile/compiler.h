// One run's state: the diagnostics, the working tables, the section
// compilers and the reader. A process may compile any number of them.
#pragma once

#include <cstdint>
#include <string>

#include "base/console.h"
#include "base/diagnostics.h"
#include "image/tables.h"
#include "reader/input_stop.h"
#include "reader/pass.h"
#include "reader/text_file.h"
#include "sections/sections.h"

namespace zel {

class Compiler {
 public:
  // Diagnostics go to `out`; the files come from `files`.
  Compiler(Console& out, FileOpener& files, uint64_t read_budget = kReadBudget)
      : diag(out), sections(tables, diag), reader(diag, files, sections, read_budget) {}

  // One pass over the configuration file. A fatal fault throws InputStop.
  void run_pass(PassNo pass, const std::string& input) { reader.run_pass(pass, input); }

  // Both passes, with nothing printed between them.
  void run_two_passes(const std::string& input) {
    run_pass(PassNo::one, input);
    run_pass(PassNo::two, input);
  }

  Diagnostics diag;
  Tables tables;
  Sections sections;
  Reader reader;
};

}  // namespace zel
