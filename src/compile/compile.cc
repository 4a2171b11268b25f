// SPDX-License-Identifier: MIT
#include "compile/compile.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "sections/sections.h"

namespace zel {

namespace {

// The section compilers, and the observer beside them. A section compiler
// that does nothing in a pass is handed its statements all the same then:
// it does nothing with them.
class Observed : public StatementSink {
 public:
  Observed(Sections& sections, StatementObserver& observer, const Diagnostics& diag)
      : sections_(sections), observer_(observer), diag_(diag) {}
  void handle(PassNo pass, int section, const Statement& statement) override {
    sections_.handle(pass, section, statement);
    observer_.statement(pass, section, statement, diag_.position());
  }

 private:
  Sections& sections_;
  StatementObserver& observer_;
  const Diagnostics& diag_;
};

}  // namespace

CompileResult compile(const CompileInput& input, CompileSink& sink) {
  CompileResult result;
  result.tables = std::make_unique<Tables>();
  MemoryFiles none;
  Diagnostics diag(sink, input.warnings);
  Sections sections(*result.tables, diag);
  std::optional<Observed> observed;
  if (input.observer) observed.emplace(sections, *input.observer, diag);
  Reader reader(diag, input.files ? *input.files : none, observed ? static_cast<StatementSink&>(*observed) : sections,
                input.read_budget);
  reader.read_as(input.charset);
  try {
    for (PassNo pass : {PassNo::one, PassNo::two}) {
      sink.pass_begins(pass);
      reader.run_pass(pass, input.file);
    }
  } catch (Fault& fault) {
    result.fault = std::move(fault);
  }
  result.errors = diag.errors();
  result.warnings = diag.warnings();
  result.error_flag = diag.error_flag();
  result.files_read = reader.files_read();
  result.use = {sections.labels.macro.count(), sections.labels.menu.count(), sections.labels.launch.count(),
                reader.def_count(), reader.string_count()};
  return result;
}

OpenedFile OverlayFiles::open(const std::string& name, const std::string* including_file) {
  OpenedFile buffer = MemoryFiles::open(name, including_file);
  if (buffer.bytes) return buffer;
  // The file the disk finds for the name (beside the including file, as
  // DOS would find it): its buffer where there is one, found as the disk
  // found it.
  if (under_) {
    OpenedFile found = under_->open(name, including_file);
    if (!found.bytes) return found;
    OpenedFile in_memory = MemoryFiles::open(std::filesystem::path(found.path).lexically_normal().string(), nullptr);
    if (in_memory.bytes) found.bytes = std::move(in_memory.bytes);
    return found;
  }
  // With no disk beneath: a buffer beside the including file.
  if (including_file && !name.empty() && name[0] != '/' && name[0] != '\\') {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::string beside = (std::filesystem::path(*including_file).parent_path() / relative).string();
    if (OpenedFile there = MemoryFiles::open(beside, nullptr); there.bytes) return there;
  }
  return buffer;
}

CompileResult compile_text(std::string text, CompileSink& sink, CompileInput how) {
  OverlayFiles files(how.files);
  files.add(how.file, std::move(text));
  how.files = &files;
  return compile(how, sink);
}

}  // namespace zel
