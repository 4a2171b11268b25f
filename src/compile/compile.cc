// SPDX-License-Identifier: MIT
#include "compile/compile.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <tuple>
#include <utility>

#include "compile/suggestion.h"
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
    // The section compilers take the statement first, so one whose handling throws never reaches
    // the observer.
    sections_.handle(pass, section, statement);
    observer_.statement(pass, section, statement, diag_.position());
  }

 private:
  Sections& sections_;
  StatementObserver& observer_;
  const Diagnostics& diag_;
};

// The names defined and never named, as warnings at their definitions,
// in the order of the files and lines they are defined at.
void report_unused(const Reader& reader, const Sections& sections, Diagnostics& diag) {
  // Points into the registries' own entries, so nothing may be defined while the list is in use.
  struct Unused {
    Warning warning;
    const NameUses* uses;
    const NameUses::Definition* d;
    uint32_t reading;
  };
  std::vector<Unused> unused;
  const std::pair<Warning, const NameUses*> registries[] = {
      {Warning::unused_label, &sections.labels.macro_uses}, {Warning::unused_menu, &sections.labels.menu_uses},
      {Warning::unused_launch, &sections.labels.launch_uses}, {Warning::unused_def, &reader.def_uses()},
      {Warning::unused_string, &reader.string_uses()}};
  for (const auto& [warning, uses] : registries)
    for (const NameUses::Definition& d : uses->definitions()) {
      if (!d.defined || d.named) continue;
      const std::string_view name = uses->name(d);
      // These two spellings are exempt among macro labels only; a menu label `start` that nothing
      // names is still reported.
      if (warning == Warning::unused_label && (name == "start" || name == "0")) continue;
      unused.push_back({warning, uses, &d, uses->source(d).reading});
    }
  std::stable_sort(unused.begin(), unused.end(), [](const Unused& a, const Unused& b) {
    return std::tie(a.reading, a.d->line) < std::tie(b.reading, b.d->line);
  });
  const SourcePosition& before = diag.position();
  for (const Unused& u : unused) {
    const NameUses::Source& source = u.uses->source(*u.d);
    SourcePosition at;
    at.name = source.name;
    at.path = source.path;
    at.line = u.d->line;
    at.includes = source.includes;
    at.reading = source.reading;
    diag.read_position_from(at);
    diag.warn(u.warning, u.uses->name(*u.d));
  }
  // Each `at` lives for one turn of the loop, so the position from before it is put back for
  // whatever is reported next.
  diag.read_position_from(before);
}

}  // namespace

CompileResult compile(const CompileInput& input, CompileSink& sink) {
  CompileResult result;
  result.tables = std::make_unique<Tables>();
  // Stands in when the caller gives no opener, so that the reader always has one to ask. It is
  // declared ahead of the reader, which is handed it by reference.
  MemoryFiles none;
  Diagnostics diag(sink, input.warnings);
  Sections sections(*result.tables, diag);
  std::optional<Observed> observed;
  if (input.observer) observed.emplace(sections, *input.observer, diag);
  // The cast gives both arms of the choice the common base type; `Observed` and `Sections` do not
  // convert to each other.
  Reader reader(diag, input.files ? *input.files : none, observed ? static_cast<StatementSink&>(*observed) : sections,
                input.read_budget);
  reader.read_as(input.charset);
  if (input.suggest)
    diag.suggest_with([&](Error error, std::string_view word) {
      return suggestion_for(error, word, [&](Error e) {
        // The candidates are collected when a suggestion is asked for, so they are the names
        // registered by then. Errors other than the three tested here draw on the macro labels.
        if (e == Error::undefined_def) return reader.def_names();
        const NameRegistry& registry = e == Error::undefined_menu_label     ? sections.labels.menu
                                       : e == Error::undefined_launch_label ? sections.labels.launch
                                                                            : sections.labels.macro;
        std::vector<std::string> names;
        for (int slot = 0; slot < registry.count(); ++slot)
          if (!registry.name(slot).empty()) names.emplace_back(registry.name(slot));
        return names;
      });
    });
  try {
    for (PassNo pass : {PassNo::one, PassNo::two}) {
      sink.pass_begins(pass);
      reader.run_pass(pass, input.file);
    }
  } catch (Fault& fault) {
    // A fault in pass one also skips pass two. The counts, files and registry sizes below are
    // still filled in with what was reached.
    result.fault = std::move(fault);
  }
  // After a fault part of the configuration may be unread, and a name used there would wrongly
  // count as unused. The counts are taken afterwards so that they include these warnings.
  if (!result.fault) report_unused(reader, sections, diag);
  result.errors = diag.errors();
  result.warnings = diag.warnings();
  result.error_flag = diag.error_flag();
  result.files_read = reader.files_read();
  result.use = {sections.labels.macro.count(), sections.labels.menu.count(), sections.labels.launch.count(),
                reader.def_count(), reader.string_count()};
  return result;
}

// Tries the name as given among the buffers first, then the files beneath, and only without those
// a path beside the including file.
OpenedFile OverlayFiles::open(const std::string& name, const std::string* including_file) {
  OpenedFile buffer = MemoryFiles::open(name, including_file);
  if (buffer.bytes) return buffer;
  // The file the disk finds for the name (beside the including file, as
  // DOS would find it): its buffer where there is one, found as the disk
  // found it.
  if (under_) {
    OpenedFile found = under_->open(name, including_file);
    if (!found.bytes) return found;
    // The buffers are looked up again by the path found, made plain first: `conf/../keys.cfg` is
    // sought as `keys.cfg`. Only the bytes are replaced, so the file keeps the path it was found
    // under.
    OpenedFile in_memory = MemoryFiles::open(std::filesystem::path(found.path).lexically_normal().string(), nullptr);
    if (in_memory.bytes) found.bytes = std::move(in_memory.bytes);
    return found;
  }
  // With no disk beneath: a buffer beside the including file.
  if (including_file && !name.empty() && name[0] != '/' && name[0] != '\\') {
    // Backslashes become slashes before joining: `sub\keys.cfg` named in `conf/zel.cfg` is sought
    // as `conf/sub/keys.cfg`.
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::string beside = (std::filesystem::path(*including_file).parent_path() / relative).string();
    if (OpenedFile there = MemoryFiles::open(beside, nullptr); there.bytes) return there;
  }
  return buffer;
}

// The text hides a file of the same name in `how.files`. `how` is a copy, so pointing it at the
// local overlay leaves the caller's input alone.
CompileResult compile_text(std::string text, CompileSink& sink, CompileInput how) {
  OverlayFiles files(how.files);
  files.add(how.file, std::move(text));
  how.files = &files;
  return compile(how, sink);
}

}  // namespace zel
