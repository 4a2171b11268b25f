// The diagnostic forms for tools: GNU lines that editors read, and JSON
// objects, both on standard error.
#pragma once

#include "base/console.h"
#include "base/diagnostics.h"
#include "base/messages.h"

namespace zel {

enum class DiagnosticForm { classic, gnu, json };

// "FILE:LINE: error: TEXT 'word' [E2]", behind "In file included from A:L:"
// lines and followed by a "FILE:LINE: note:" line for the %name call of a
// replayed body. Shift_JIS texts go to `texts`, names as they are to `raw`.
class GnuSink : public DiagnosticSink {
 public:
  GnuSink(Console& texts, Console& raw, Lang lang) : texts_(texts), raw_(raw), lang_(lang) {}
  void emit(const Finding& finding, const SourcePosition& at) override;

 private:
  Console& texts_;
  Console& raw_;
  Lang lang_;
};

// One JSON object per line, always UTF-8.
class JsonSink : public DiagnosticSink {
 public:
  JsonSink(Console& out, Lang lang) : out_(out), lang_(lang) {}
  void emit(const Finding& finding, const SourcePosition& at) override;

 private:
  Console& out_;
  Lang lang_;
};

// A fatal stop that comes from a line, in the GNU form: "FILE:LINE: error:
// TEXT [fatal]" (`site_name` empty: no line, the file alone).
void print_gnu_fatal(Console& texts, Console& raw, const std::string& site_name, int line,
                     std::string_view sjis_text);
// The same as a JSON object.
void print_json_fatal(Console& out, const std::string& file, int line, std::string_view sjis_text);

// A JSON string of UTF-8 text.
std::string json_string(std::string_view utf8);
// A JSON string of a name from the command line, the file system or the
// configuration: valid UTF-8 stays as it is, other bytes are read as
// Shift_JIS.
std::string json_name(std::string_view bytes);

}  // namespace zel
