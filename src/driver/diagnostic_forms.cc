// SPDX-License-Identifier: MIT
#include "driver/diagnostic_forms.h"

#include <cstdio>
#include <string>

#include "base/charset.h"
#include "base/format.h"
#include "base/sjis.h"

namespace zel {

namespace {

// Turns a finding, a fatal stop or the end of a run into GNU lines or a one-line JSON object. Both
// sinks take severity and message from the same helpers, so a warning counted as an error reads as
// "error" in either form. The GNU side writes piece by piece, names apart from texts, while the
// JSON side builds the whole object in a string first. Nothing is remembered from one finding to
// the next.
std::string hex(std::string_view bytes) {
  std::string out;
  char buf[4];
  // Unsigned, so that byte 0x83 gives "83"; a negative char would widen to ffffff83 and be cut to
  // fit the buffer.
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out;
}

// Adds `"key":"value"` for bytes, and `"key_bytes":"hex"` when they did not
// all convert.
void add_text(std::string& o, std::string_view key, std::string_view bytes) {
  // The leading comma means that another key must already stand in the object. `key` goes in
  // unescaped, so it has to be a plain word.
  bool lossless = true;
  o += ",\"" + std::string(key) + "\":" + json_string(utf8_of(bytes, &lossless));
  if (!lossless) o += ",\"" + std::string(key) + "_bytes\":\"" + hex(bytes) + "\"";
}

// `"file":PATH,"file_as_written":NAME` of a place.
std::string json_place(std::string_view name, std::string_view path) {
  // No comma in front, unlike the other helpers: this pair can open an object, as it does for each
  // include and for the call.
  return "\"file\":" + json_name(as_opened(name, path)) + ",\"file_as_written\":" + json_name(name);
}

// "[E2]" or "[W-line-cut]", under --werror "[-Werror=W-line-cut]".
std::string tag(const Finding& f) {
  if (f.severity == Severity::error) return "[E" + std::to_string(static_cast<int>(f.error)) + "]";
  return (f.as_error ? "[-Werror=" : "[") + std::string(warning_id(f.warning)) + "]";
}

// "error" or "warning"; a warning that counts as an error is one.
std::string_view severity_of(const Finding& f) {
  return f.severity == Severity::error || f.as_error ? "error" : "warning";
}

std::string_view message_of(const Finding& f, Lang lang) {
  return f.severity == Severity::error ? error_message(f.error, lang) : warning_message(f.warning, lang);
}

// `,"includes":[...]` of a chain of #include lines.
std::string json_includes(std::span<const SourceSite> includes) {
  // An empty chain still gives `"includes":[]`, so a reader of the record finds the key either
  // way.
  std::string o = ",\"includes\":[";
  for (size_t i = 0; i < includes.size(); ++i)
    o += std::string(i ? "," : "") + "{" + json_place(includes[i].name, includes[i].path) +
         ",\"line\":" + std::to_string(includes[i].line) + "}";
  return o + "]";
}

// The characters of Shift_JIS bytes.
size_t characters(std::string_view sjis) {
  size_t count = 0;
  // The bytes 83 41 42 count as 2 characters. A lead byte with nothing behind it counts as one, so
  // `i` never passes the end.
  for (size_t i = 0; i < sjis.size(); ++count)
    i += is_lead_byte(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
  return count;
}

}  // namespace

// The whole name is tested at once: a single byte that is not UTF-8 sends all of it through the
// Shift_JIS conversion.
std::string utf8_of_name(std::string_view bytes) {
  return is_valid_utf8(bytes) ? std::string(bytes) : utf8_of(bytes);
}

std::optional<WordColumns> columns_of(const Finding& finding, const SourcePosition& at) {
  if (!at.words || finding.word.empty()) return std::nullopt;
  const std::optional<WordSpan> span = at.words->locate(finding.word, at);
  if (!span) return std::nullopt;
  // The span holds 0-based byte offsets with an exclusive end. For a double-byte word at bytes 4
  // to 6, behind two double-byte characters, the byte columns are 5 and 7 and the character
  // columns 3 and 4. Counting starts at the line's beginning because a Shift_JIS byte can only be
  // told as lead or second byte from there.
  return WordColumns{span->begin + 1, span->end + 1, characters(span->line.substr(0, span->begin)) + 1,
                     characters(span->line.substr(0, span->end)) + 1};
}

std::string json_string(std::string_view utf8) {
  std::string o = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      o += '\\';
      o += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      o += buf;
    } else {
      o += static_cast<char>(c);
    }
  }
  return o + "\"";
}

std::string json_name(std::string_view bytes) { return json_string(utf8_of_name(bytes)); }

void GnuSink::emit(const Finding& finding, const SourcePosition& at) {
  for (const SourceSite& site : at.includes) {
    out_.write("In file included from ");
    out_.write_name(as_opened(site.name, site.path));
    out_.write(":" + std::to_string(site.line) + ":\n");
  }
  // A warning from the command line or of the program file has no line.
  if (at.name.empty()) {
    out_.write("zelcust");
  } else {
    out_.write_name(as_opened(at.name, at.path));
    out_.write(":" + std::to_string(at.line));
  }
  out_.write(": " + std::string(severity_of(finding)) + ": ");
  out_.write(message_of(finding, lang_));
  if (!finding.word.empty()) {
    out_.write(" '");
    out_.write(finding.word);
    out_.write("'");
  }
  out_.write(" " + tag(finding) + "\n");
  if (!finding.suggestion.empty()) {
    if (at.name.empty()) out_.write("zelcust");
    else out_.write_name(as_opened(at.name, at.path));
    out_.write(":" + std::to_string(at.line) + ": note: ");
    out_.write(format(sjis(Text::kNoteDidYouMean, lang_), {finding.suggestion}));
    out_.write("\n");
  }
  if (at.call) {
    out_.write_name(as_opened(at.call->name, at.call->path));
    out_.write(":" + std::to_string(at.call->line) + ": note: ");
    out_.write(format(sjis(Text::kNoteReplayed, lang_), {at.body}));
    out_.write("\n");
  }
}

void JsonSink::emit(const Finding& finding, const SourcePosition& at) {
  std::string o = "{\"kind\":\"diagnostic\",";
  // Without a name, `file` is null and `file_as_written` is left out, but `line` still follows.
  // Later keys bring their own leading comma, so this one must not end with one.
  o += at.name.empty() ? std::string("\"file\":null") : json_place(at.name, at.path);
  o += ",\"line\":" + std::to_string(at.line);
  o += ",\"severity\":\"" + std::string(severity_of(finding)) + "\"";
  if (finding.as_error) o += ",\"werror\":true";
  // `code` is a number for an error but a string for a warning, and `number` appears for errors
  // only.
  if (finding.severity == Severity::error) {
    o += ",\"code\":" + std::to_string(static_cast<int>(finding.error));
    o += ",\"name\":\"" + std::string(error_name(finding.error)) + "\"";
    o += ",\"number\":" + std::to_string(static_cast<int>(finding.error));
  } else {
    o += ",\"code\":\"" + std::string(warning_id(finding.warning)) + "\"";
    o += ",\"name\":\"" + std::string(warning_name(finding.warning)) + "\"";
  }
  add_text(o, "message", message_of(finding, lang_));
  if (!finding.word.empty()) add_text(o, "word", finding.word);
  if (!finding.suggestion.empty()) add_text(o, "suggestion", finding.suggestion);
  // The four column keys come together or not at all: they are left out when the word is empty or
  // is not found in its line.
  if (const std::optional<WordColumns> c = columns_of(finding, at))
    o += ",\"byte_column\":" + std::to_string(c->byte_begin) + ",\"byte_end_column\":" + std::to_string(c->byte_end) +
         ",\"column\":" + std::to_string(c->begin) + ",\"end_column\":" + std::to_string(c->end);
  o += json_includes(at.includes);
  if (at.call)
    o += ",\"call\":{" + json_place(at.call->name, at.call->path) + ",\"line\":" +
         std::to_string(at.call->line) + ",\"name\":" + json_name(at.body) + "}";
  out_.write(o + "}\n");
}

void print_gnu_fatal(Console& out, const FatalStop& stop) {
  for (const SourceSite& site : stop.includes) {
    out.write("In file included from ");
    out.write_name(as_opened(site.name, site.path));
    out.write(":" + std::to_string(site.line) + ":\n");
  }
  // `file` already holds the path as opened, so it does not go through as_opened as the include
  // sites do.
  out.write_name(stop.file);
  out.write((stop.line > 0 ? ":" + std::to_string(stop.line) : std::string()) + ": error: ");
  print(out, stop.text, {Name{stop.name}});
  out.write(": " + stop.reason + " [fatal]\n");
}

void print_json_fatal(Console& out, const FatalStop& stop) {
  // The text is converted before the name is filled in. The other way round, a name that is
  // already UTF-8 would be read as Shift_JIS.
  const std::string message = format(utf8_of(stop.text), {utf8_of_name(stop.name)}) + ": " + stop.reason;
  std::string o = "{\"kind\":\"fatal\",\"file\":" + json_name(stop.file);
  // Left out when empty, whereas a diagnostic with a file always carries this key. `what` below
  // goes in unescaped and must be a plain identifier.
  if (!stop.file_as_written.empty()) o += ",\"file_as_written\":" + json_name(stop.file_as_written);
  o += ",\"line\":" + std::to_string(stop.line) + ",\"severity\":\"fatal\",\"name\":\"" + stop.what + "\"";
  o += ",\"message\":" + json_string(message) + json_includes(stop.includes) + "}\n";
  out.write(o);
}

// Only builds the record; writing it is left to the caller. ZEL_VERSION is joined to the literals
// around it at compile time, so it must be a string literal that needs no JSON escaping.
std::string json_summary(const RunSummary& run) {
  return "{\"kind\":\"summary\",\"schema\":" + std::to_string(kJsonSchema) +
         ",\"program\":\"zelcust\",\"version\":\"" ZEL_VERSION "\",\"status\":" + std::to_string(run.status) +
         ",\"errors\":" + std::to_string(run.errors) + ",\"warnings\":" + std::to_string(run.warnings) +
         ",\"written\":" + (run.written ? "true" : "false") + "}\n";
}

}  // namespace zel
