// SPDX-License-Identifier: MIT
// The diagnostic forms for tools: GNU lines that editors read, and JSON
// objects, both on standard error.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/console.h"
#include "base/diagnostics.h"
#include "base/messages.h"

namespace zel {

enum class DiagnosticForm { classic, gnu, json, sarif };

// A sink that writes its form onto one console, in one language.
class FormSink : public DiagnosticSink {
 public:
  FormSink(Console& out, Lang lang) : out_(out), lang_(lang) {}

 protected:
  Console& out_;
  Lang lang_;
};

// "FILE:LINE: error: TEXT 'word' [E2]", behind "In file included from A:L:"
// lines and followed by a "FILE:LINE: note:" line for the %name call of a
// replayed body, and by a "note: did you mean" line where a misspelt name
// has a near one. Names go through Console::write_name.
class GnuSink : public FormSink {
 public:
  using FormSink::FormSink;
  void emit(const Finding& finding, const SourcePosition& at) override;
};

// One JSON object per line, always UTF-8.
class JsonSink : public FormSink {
 public:
  using FormSink::FormSink;
  void emit(const Finding& finding, const SourcePosition& at) override;
};

// A fatal stop that comes from a line, as the forms print it: `text` is the
// fatal text (Shift_JIS, without its line feed) with the file `name` in it,
// `what` its name ("file_not_found"); `line` 0: no line, the file alone;
// `includes` the #include lines that lead to `file`.
struct FatalStop {
  std::string file;
  std::string file_as_written;  // empty: the same, or not known
  int line = 0;
  std::string_view text;
  std::string what;
  std::string name;
  std::string reason;
  std::span<const SourceSite> includes;
};
// "FILE:LINE: error: TEXT: REASON [fatal]", behind "In file included from
// A:L:" lines.
void print_gnu_fatal(Console& out, const FatalStop& stop);
// The same as a JSON object.
void print_json_fatal(Console& out, const FatalStop& stop);

// The JSON records' schema: a new key keeps it, a key changed or gone
// raises it.
inline constexpr int kJsonSchema = 1;

// How a run ended, for its last JSON record.
struct RunSummary {
  int status = 0;
  int errors = 0, warnings = 0;
  bool written = false;
};
std::string json_summary(const RunSummary& run);

// The columns of the word at fault in its line, where the reader finds it
// there: 1-based, in bytes of the line as read and in characters, each end
// the column just behind the word.
struct WordColumns {
  size_t byte_begin, byte_end, begin, end;
};
std::optional<WordColumns> columns_of(const Finding& finding, const SourcePosition& at);

// A name in UTF-8: as it is where it is UTF-8 already (as Linux names
// are), else read as Shift_JIS.
std::string utf8_of_name(std::string_view bytes);

// A JSON string of UTF-8 text.
std::string json_string(std::string_view utf8);
// A JSON string of a name from the command line, the file system or the
// configuration: valid UTF-8 stays as it is, other bytes are read as
// Shift_JIS.
std::string json_name(std::string_view bytes);

}  // namespace zel
