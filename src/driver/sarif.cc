// SPDX-License-Identifier: MIT
#include "driver/sarif.h"

#include <cstdio>

#include "base/charset.h"
#include "base/files.h"
#include "base/format.h"

namespace zel {

namespace {

// Builds the SARIF log by joining JSON text by hand. SarifSink::emit turns a finding into one
// finished result object and appends it to results_; log later wraps those strings, in the order
// they came, with the rules, the run's end and the base folder. The helpers return fragments, some
// of them a bare `"key":value` member, so the caller must supply the braces and commas around
// them.
constexpr std::string_view kBase = "%SRCROOT%";

std::string text_object(std::string_view utf8) { return "{\"text\":" + json_string(utf8) + "}"; }

// `"physicalLocation":{...}` of a line of a file (line 0: the file alone).
std::string physical_location(std::string_view path, int line, const std::optional<WordColumns>& columns = {}) {
  std::string o = "\"physicalLocation\":{\"artifactLocation\":{\"uri\":" + json_string(uri_of_path(path));
  // A relative path is resolved through the base that log defines under the same key; an absolute
  // one stands alone.
  if (!path.starts_with('/')) o += ",\"uriBaseId\":\"" + std::string(kBase) + "\"";
  o += "}";
  if (line > 0) {
    o += ",\"region\":{\"startLine\":" + std::to_string(line);
    if (columns)
      o += ",\"startColumn\":" + std::to_string(columns->begin) + ",\"endColumn\":" + std::to_string(columns->end);
    o += "}";
  }
  return o + "}";
}

// A place that leads to the result: an #include line or a body's call.
std::string related(int id, std::string_view path, int line, std::string_view message) {
  return "{\"id\":" + std::to_string(id) + "," + physical_location(path, line) + ",\"message\":" +
         text_object(message) + "}";
}

// The rules: every error by its number, then every warning, with their
// English texts; a result's rule index is its place here.
std::string rules() {
  std::string o;
  // Code 0 gets no rule, so E1 sits at index 0; emit's index arithmetic depends on this.
  for (int code = 1; code < kErrorCodeCount; ++code) {
    const Error e = static_cast<Error>(code);
    o += std::string(code > 1 ? "," : "") + "{\"id\":\"E" + std::to_string(code) + "\",\"name\":\"" +
         std::string(error_name(e)) + "\",\"shortDescription\":" + text_object(utf8_of(error_message(e, Lang::en))) +
         ",\"defaultConfiguration\":{\"level\":\"error\"}}";
  }
  for (int w = 0; w < kWarningCount; ++w) {
    const Warning warning = static_cast<Warning>(w);
    // The leading comma is unconditional because error rules already stand before the first
    // warning.
    o += ",{\"id\":\"" + std::string(warning_id(warning)) + "\",\"name\":\"" + std::string(warning_name(warning)) +
         "\",\"shortDescription\":" + text_object(utf8_of(warning_message(warning, Lang::en))) +
         ",\"defaultConfiguration\":{\"level\":\"warning\"}}";
  }
  return o;
}

// `extra` is pasted in unescaped: it must be empty or start with a comma and hold valid JSON
// members.
std::string notification(std::string_view level, std::string_view message, std::string_view extra = {}) {
  return "{\"level\":\"" + std::string(level) + "\",\"message\":" + text_object(message) + std::string(extra) + "}";
}

std::string invocation(const SarifEnd& end) {
  std::string o = "{\"executionSuccessful\":" + std::string(end.completed ? "true" : "false") +
                  ",\"exitCode\":" + std::to_string(end.status) + ",\"toolExecutionNotifications\":[";
  bool first = true;
  auto add = [&](const std::string& n) {
    o += (first ? "" : ",") + n;
    first = false;
  };
  for (const std::string& note : end.notes) add(notification("note", note));
  if (end.fatal) {
    const FatalStop& f = *end.fatal;
    // The reason is joined on as it stands, while the text and the name are converted to UTF-8
    // first.
    const std::string message = format(utf8_of(f.text), {utf8_of_name(f.name)}) + ": " + f.reason;
    add(notification("error", message,
                     ",\"descriptor\":{\"id\":\"" + f.what + "\"},\"locations\":[{" +
                         physical_location(f.file, f.line) + "}]"));
  }
  return o + "]}";
}

}  // namespace

void SarifSink::emit(const Finding& finding, const SourcePosition& at) {
  const bool error = finding.severity == Severity::error;
  // Must match the order in rules(): with kErrorCodeCount at 50, E1 gives 0, E49 gives 48 and the
  // first warning gives 49.
  const int rule = error ? static_cast<int>(finding.error) - 1 : kErrorCodeCount - 1 + static_cast<int>(finding.warning);
  std::string message = utf8_of(error ? error_message(finding.error, lang_) : warning_message(finding.warning, lang_));
  if (!finding.word.empty()) message += " '" + utf8_of(finding.word) + "'";
  // A warning raised by as_error changes only its level; its id and index stay those of the
  // warning, so it still points at its own rule.
  std::string o = "{\"ruleId\":\"" +
                  (error ? "E" + std::to_string(static_cast<int>(finding.error)) : std::string(warning_id(finding.warning))) +
                  "\",\"ruleIndex\":" + std::to_string(rule) + ",\"level\":\"" +
                  (error || finding.as_error ? "error" : "warning") + "\",\"message\":" + text_object(message);
  // A finding with no file name gets neither locations nor related ones.
  if (!at.name.empty()) {
    o += ",\"locations\":[{" + physical_location(as_opened(at.name, at.path), at.line, columns_of(finding, at)) + "}]";
    std::vector<std::string> places;
    // The id is the list's size before the push, so two includes and a call get 0, 1 and 2.
    for (const SourceSite& site : at.includes)
      places.push_back(related(static_cast<int>(places.size()), as_opened(site.name, site.path), site.line,
                               utf8_of(sjis(Text::kNoteIncluded, lang_))));
    if (at.call)
      places.push_back(related(static_cast<int>(places.size()), as_opened(at.call->name, at.call->path),
                               at.call->line,
                               format(utf8_of(sjis(Text::kNoteReplayed, lang_)), {utf8_of(at.body)})));
    // The first entry opens the array and the last closes it, so an empty list writes no
    // relatedLocations key at all.
    for (size_t i = 0; i < places.size(); ++i)
      o += (i ? "," : ",\"relatedLocations\":[") + places[i] + (i + 1 == places.size() ? "]" : "");
  }
  results_.push_back(o + "}");
}

std::string SarifSink::log(const SarifEnd& end) const {
  std::string base = end.working_folder;
  // Without the final slash, URI resolution would replace the last folder: `a.c` against
  // `/work/src` gives `/work/a.c`, not `/work/src/a.c`.
  if (!base.ends_with('/')) base += '/';
  std::string o =
      "{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":\"2.1.0\",\"runs\":[{"
      "\"tool\":{\"driver\":{\"name\":\"zelcust\",\"version\":\"" ZEL_VERSION "\",\"semanticVersion\":\"" ZEL_VERSION
      "\",\"rules\":[" +
      rules() + "]}},\"invocations\":[" + invocation(end) + "],\"originalUriBaseIds\":{\"" + std::string(kBase) +
      "\":{\"uri\":" + json_string(uri_of_path(base)) + "}},\"columnKind\":\"unicodeCodePoints\",\"results\":[";
  for (size_t i = 0; i < results_.size(); ++i) o += (i ? "," : "") + results_[i];
  return o + "]}]}\n";
}

}  // namespace zel
