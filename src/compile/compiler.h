// One run's state: the diagnostics, the working tables, the section
// compilers and the reader. A process may compile any number of them.
#pragma once

#include <string>

#include "base/console.h"
#include "base/diagnostics.h"
#include "image/tables.h"
#include "reader/pass.h"
#include "reader/text_file.h"
#include "sections/sections.h"

namespace zel {

class Compiler {
 public:
  Compiler(Console& out, FileOpener& files, uint64_t read_budget = kReadBudget)
      : diag(out), sections(tables, diag), reader(diag, files, sections, read_budget) {}

  // Pass 1 and pass 2 over the configuration file. A fatal fault throws Stop.
  void run_two_passes(const std::string& input);

  Diagnostics diag;
  Tables tables;
  Sections sections;
  Reader reader;
};

}  // namespace zel
