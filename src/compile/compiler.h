// One run's state: the diagnostics, the working tables, the section
// compilers and the reader. A process may compile any number of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/console.h"
#include "base/diagnostics.h"
#include "image/tables.h"
#include "reader/input_stop.h"
#include "reader/reader.h"
#include "reader/text_file.h"
#include "sections/sections.h"

namespace zel {

class Compiler {
 public:
  // Diagnostics go to `out`; the files come from `files`.
  Compiler(Console& out, FileOpener& files, uint64_t read_budget = kReadBudget)
      : diag(out), sections(tables, diag), reader(diag, files, sections, read_budget) {}
  // Diagnostics and warnings go to `sink`.
  Compiler(DiagnosticSink& sink, const WarningSettings& warnings, FileOpener& files,
           uint64_t read_budget = kReadBudget)
      : diag(sink, warnings), sections(tables, diag), reader(diag, files, sections, read_budget) {}

  // Pass 1 and pass 2 over the configuration file, `before_pass` told of
  // each before it starts (the program prints its progress lines there). A
  // fatal fault throws InputStop.
  void run_two_passes(const std::string& input, const std::function<void(PassNo)>& before_pass = {}) {
    for (PassNo pass : {PassNo::one, PassNo::two}) {
      if (before_pass) before_pass(pass);
      reader.run_pass(pass, input);
    }
  }

  Diagnostics diag;
  Tables tables;
  Sections sections;
  Reader reader;
};

}  // namespace zel
