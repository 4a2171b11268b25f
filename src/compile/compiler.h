// One run's state: the diagnostics, the working tables, the section
// compilers and the reader, held together and reached only through what a
// caller needs of a compile. A process may compile any number of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diagnostics.h"
#include "image/tables.h"
#include "reader/input_stop.h"
#include "reader/reader.h"
#include "reader/text_file.h"
#include "sections/sections.h"

namespace zel {

// How full the registries of a compile are, beside the tables.
struct RegistryUse {
  int macro_labels, menu_labels, launch_labels;
  int defs, strings;
};

class Compiler {
 public:
  // Diagnostics go to `out`; the files come from `files`.
  Compiler(Console& out, FileOpener& files, uint64_t read_budget = kReadBudget)
      : diag_(out), sections_(tables_, diag_), reader_(diag_, files, sections_, read_budget) {}
  // Diagnostics and warnings go to `sink`.
  Compiler(DiagnosticSink& sink, const WarningSettings& warnings, FileOpener& files,
           uint64_t read_budget = kReadBudget)
      : diag_(sink, warnings), sections_(tables_, diag_), reader_(diag_, files, sections_, read_budget) {}
  Compiler(const Compiler&) = delete;
  Compiler& operator=(const Compiler&) = delete;

  // The encoding of every file the passes read.
  void read_as(InputCharset charset) { reader_.read_as(charset); }

  // Pass 1 and pass 2 over the configuration file, `before_pass` told of
  // each before it starts (the program prints its progress lines there). A
  // fatal fault throws InputStop.
  void run_two_passes(const std::string& input, const std::function<void(PassNo)>& before_pass = {}) {
    for (PassNo pass : {PassNo::one, PassNo::two}) {
      if (before_pass) before_pass(pass);
      reader_.run_pass(pass, input);
    }
  }

  // The diagnostics of the compile; the program reports its own warnings
  // about the run through them too.
  Diagnostics& diagnostics() { return diag_; }
  const Diagnostics& diagnostics() const { return diag_; }
  const Tables& tables() const { return tables_; }
  // Every file the passes read, the configuration first.
  const std::vector<Reader::FileRead>& files_read() const { return reader_.files_read(); }
  RegistryUse registry_use() const {
    return {sections_.labels.macro.count(), sections_.labels.menu.count(), sections_.labels.launch.count(),
            reader_.def_count(), reader_.string_count()};
  }

 private:
  Diagnostics diag_;
  Tables tables_;
  Sections sections_;
  Reader reader_;
};

}  // namespace zel
