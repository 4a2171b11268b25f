// SPDX-License-Identifier: MIT
// Compiling as one call: a configuration in, the tables and what the
// compile found out. The section compilers, the registries and the reader
// live inside one call and are reached by nobody; a process may compile any
// number of configurations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/diagnostics.h"
#include "base/files.h"
#include "image/tables.h"
#include "base/fault.h"
#include "reader/reader.h"
#include "reader/text_file.h"

namespace zel {

// Where a compile sends each diagnostic as data, as it is found (so that
// the classic form prints at once and nothing is held), and each pass as
// it begins.
class CompileSink : public DiagnosticSink {
 public:
  virtual void pass_begins(PassNo) {}
};

// A compile sink made of a diagnostic form and, where wanted, what to do
// as each pass begins.
class ForwardSink : public CompileSink {
 public:
  explicit ForwardSink(DiagnosticSink& form, std::function<void(PassNo)> on_pass = {})
      : form_(form), on_pass_(std::move(on_pass)) {}
  void emit(const Finding& finding, const SourcePosition& at) override { form_.emit(finding, at); }
  void pass_begins(PassNo pass) override {
    if (on_pass_) on_pass_(pass);
  }

 private:
  DiagnosticSink& form_;
  std::function<void(PassNo)> on_pass_;
};

// Told of every statement a pass hands to a section compiler, with where it
// stands; with one, each pass reads every section's statements.
class StatementObserver {
 public:
  virtual ~StatementObserver() = default;
  virtual void statement(PassNo pass, int section, const Statement& statement, const SourcePosition& at) = 0;
};

// A configuration to compile: the name of its file, where it and the files
// it includes come from, and how they are read.
struct CompileInput {
  std::string file = "zel.cfg";
  FileOpener* files = nullptr;
  InputCharset charset = InputCharset::sjis;
  WarningSettings warnings = {};
  uint64_t read_budget = kReadBudget;
  StatementObserver* observer = nullptr;
  // Whether each error of a misspelt name carries the name it most likely
  // meant (Finding::suggestion).
  bool suggest = false;
};

// How full the registries of a compile are, beside the tables.
struct RegistryUse {
  int macro_labels, menu_labels, launch_labels;
  int defs, strings;
};

struct CompileResult {
  std::unique_ptr<Tables> tables;
  int errors = 0;
  int warnings = 0;
  bool error_flag = false;  // errors, or warnings where they count as errors
  // The fault that ended the compile early: a file that cannot be opened
  // or read, or a call of no #def.
  std::optional<Fault> fault;
  // Every file the passes read, each once, the configuration first.
  std::vector<Reader::FileRead> files_read;
  RegistryUse use{};
};

// Both passes over the configuration. No memory throws std::bad_alloc.
CompileResult compile(const CompileInput& input, CompileSink& sink);

// Files served from memory, each under the name it is opened by or under
// its path beside the including file, over the files of `under` (none:
// nothing else): a text to compile, or the unsaved buffers of an editor
// laid over the disk.
class OverlayFiles : public MemoryFiles {
 public:
  explicit OverlayFiles(FileOpener* under = nullptr) : under_(under) {}
  OpenedFile open(const std::string& name, const std::string* including_file) override;
  void include_from(std::vector<std::string> folders) override {
    if (under_) under_->include_from(std::move(folders));
  }
  void work_in(std::string folder) override {
    if (under_) under_->work_in(std::move(folder));
  }

 private:
  FileOpener* under_;
};

// A configuration's text compiled as the file `how.file`, over the files
// of `how.files` (none: it includes nothing).
CompileResult compile_text(std::string text, CompileSink& sink, CompileInput how = {});

}  // namespace zel
