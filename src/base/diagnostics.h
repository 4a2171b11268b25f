// SPDX-License-Identifier: MIT
// Report error and warning: a finding at the position the reader keeps, sent
// to a sink that prints it in one of the forms.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/messages.h"

namespace zel {

// A line of a file, kept with its own copy of the name as written and of
// the path it was opened under (empty: as written).
struct SourceSite {
  std::string name;
  int32_t line = 0;
  std::string path = {};
};

// A line of a file whose names someone else keeps.
struct SourceSiteView {
  std::string_view name;
  int32_t line = 0;
  std::string_view path = {};
};

// A file as an editor opens it: the path it was opened under, where there
// is one, else its name as written.
inline std::string_view as_opened(std::string_view name, std::string_view path) { return path.empty() ? name : path; }

struct SourcePosition;

// Where a word at fault lies in its line as read: bytes [begin, end) of
// `line` (a file's line, or a #def body's line as the body keeps it).
struct WordSpan {
  std::string_view line;
  size_t begin = 0, end = 0;
};

// Finds the word of a finding in the line the position names, for the
// forms that show columns; asked only while the finding is reported.
class WordLocator {
 public:
  virtual ~WordLocator() = default;
  // None where the word is not one of that line's bytes (a name the
  // compiler made, a file's path) or the position is not the line's.
  virtual std::optional<WordSpan> locate(std::string_view word, const SourcePosition& at) const = 0;
};

// The file and line being handled. The reader owns it and keeps it up to
// date; reports read it. Its names are views of names the reader keeps for
// as long as the position names them, so that a macro call copies no text.
struct SourcePosition {
  std::string_view name;  // as written: on the command line or in the #include
  // The path the file was opened under, relative as it was found (a file
  // beside the including one, a DOS name); empty where it is the name.
  std::string_view path;
  // The true line number; the classic form prints it as a signed 16-bit
  // value, as ZEL's own tool did.
  int32_t line = 0;
  // The #include lines that lead to this file, the innermost first; the
  // lines are kept by the reader for as long as the position names them.
  std::span<const SourceSite> includes;
  // Which reading of a file this is: a number of its own for each file the
  // reader enters, so that what is kept of one reading is known again.
  uint32_t reading = 0;
  // While a #def body is replayed: the %name call, the body's name, and
  // the #include lines that lead to the call (`includes` are those of the
  // body's own file).
  std::optional<SourceSiteView> call;
  std::string_view body;
  std::span<const SourceSite> call_includes;
  // What finds the words of the reports in their line; none outside a
  // reader.
  const WordLocator* words = nullptr;
};

enum class Severity { error, warning };

// One diagnostic: an error or a warning, and the word at fault (empty
// where there is none).
struct Finding {
  Severity severity = Severity::error;
  Error error = Error::none;
  Warning warning{};
  std::string_view word;
  // A warning that fails the run as an error does (--werror): shown as an
  // error that names its warning.
  bool as_error = false;
  // The name a misspelt word most likely meant, where the compile was asked
  // to find one; empty otherwise.
  std::string_view suggestion = {};
};

class DiagnosticSink {
 public:
  virtual ~DiagnosticSink() = default;
  virtual void emit(const Finding& finding, const SourcePosition& at) = 0;
};

// Drops every finding: for a compile whose findings only count.
class DiscardSink : public DiagnosticSink {
 public:
  void emit(const Finding&, const SourcePosition&) override {}
};

// The classic form: "Error <source> <line>:<message>" on `out`, and
// "Warning <source> <line>:<message> [W-name]" on `warnings`.
class ClassicSink : public DiagnosticSink {
 public:
  ClassicSink(Console& out, Console* warnings, Lang lang = Lang::ja)
      : out_(out), warnings_(warnings), lang_(lang) {}
  void emit(const Finding& finding, const SourcePosition& at) override;

 private:
  Console& out_;
  Console* warnings_;  // null: warnings are counted, not shown
  Lang lang_;
};

// The warnings of names a configuration defines and never names, which
// need the whole configuration and are off unless asked for (ZEL may reach
// what the configuration does not name).
inline constexpr Warning kUnusedNameWarnings[] = {Warning::unused_label, Warning::unused_menu,
                                                  Warning::unused_launch, Warning::unused_def,
                                                  Warning::unused_string, Warning::start_rebound};
inline std::bitset<kWarningCount> warnings_off_by_default() {
  std::bitset<kWarningCount> off;
  for (Warning w : kUnusedNameWarnings) off.set(static_cast<size_t>(w));
  return off;
}

// Which warnings are shown, and whether they fail the run.
struct WarningSettings {
  bool enabled = true;
  std::bitset<kWarningCount> off = warnings_off_by_default();
  bool as_errors = false;
};

class Diagnostics {
 public:
  // The classic form on `console`; warnings are not shown.
  explicit Diagnostics(Console& console) : own_(ClassicSink(console, nullptr)), sink_(&*own_) {}
  explicit Diagnostics(DiagnosticSink& sink, WarningSettings warnings = {})
      : sink_(&sink), warning_settings_(warnings) {}
  Diagnostics(const Diagnostics&) = delete;
  Diagnostics& operator=(const Diagnostics&) = delete;

  // Reports name the position `p` holds from now on (the empty name and 0
  // until a reader says where it stands).
  void read_position_from(const SourcePosition& p) { position_ = &p; }
  const SourcePosition& position() const { return *position_; }

  // Reports the error, with the word at fault where there is one, and sets
  // the error flag.
  void report(Error error, std::string_view word = {});
  // What finds the name a misspelt word of an error meant (none: nothing
  // is looked for).
  using Suggester = std::function<std::optional<std::string>(Error, std::string_view)>;
  void suggest_with(Suggester suggester) { suggester_ = std::move(suggester); }
  // The same report `times` times: once for every earlier definition.
  void report(Error error, int times, std::string_view word = {}) {
    for (; times > 0; --times) report(error, word);
  }
  // Reports a warning unless it is switched off; with warnings as errors it
  // also sets the error flag.
  void warn(Warning warning, std::string_view word = {});
  // Counts a warning that the caller shows in a text of its own; false
  // (nothing counted) when the warning is switched off.
  bool take_warning(Warning warning);

  // Whether the warning is shown.
  bool wants(Warning warning) const {
    return warning_settings_.enabled && !warning_settings_.off.test(static_cast<size_t>(warning));
  }

  bool error_flag() const { return errors_ > 0 || (warning_settings_.as_errors && warnings_ > 0); }
  int errors() const { return errors_; }
  int warnings() const { return warnings_; }

 private:
  static inline const SourcePosition kNowhere{};
  std::optional<ClassicSink> own_;
  DiagnosticSink* sink_;
  const SourcePosition* position_ = &kNowhere;
  WarningSettings warning_settings_;
  Suggester suggester_;
  int errors_ = 0;
  int warnings_ = 0;
};

}  // namespace zel
