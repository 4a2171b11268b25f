// The diagnostic forms for tools: GNU lines that editors read, and JSON
// objects, both on standard error.
#pragma once

#include "base/console.h"
#include "base/diagnostics.h"
#include "base/messages.h"

namespace zel {

enum class DiagnosticForm { classic, gnu, json };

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
// replayed body. Names go through Console::write_name.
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

// A fatal stop that comes from a line, in the GNU form: "FILE:LINE: error:
// TEXT: REASON [fatal]" (`line` 0: no line, the file alone). TEXT is the
// `fatal_text` (Shift_JIS, without its line feed) with the file
// `name` in it.
void print_gnu_fatal(Console& out, const std::string& file, int line, std::string_view fatal_text,
                     const std::string& name, const std::string& reason);
// The same as a JSON object.
void print_json_fatal(Console& out, const std::string& file, int line, std::string_view fatal_text,
                      const std::string& name, const std::string& reason);

// A JSON string of UTF-8 text.
std::string json_string(std::string_view utf8);
// A JSON string of a name from the command line, the file system or the
// configuration: valid UTF-8 stays as it is, other bytes are read as
// Shift_JIS.
std::string json_name(std::string_view bytes);

}  // namespace zel
