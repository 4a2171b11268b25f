// SPDX-License-Identifier: MIT
#include "line_walk_reference.h"

#include <cstdlib>
#include <optional>

#include "reader/lexical.h"

namespace zel::test {

namespace {

// The substitution as the reader did it before the walk.
void reference_substitute(const StringRegistry& strings, std::string& line, std::string& out, Diagnostics& diag,
                          bool warn_unknown) {
  static constexpr ByteSet kStops("'\\;");
  const size_t n = line.size();
  size_t i = next_of<kStops>(line, 0);
  // A line with no stop byte, or whose first one is ';', is never rebuilt in `out`, so the check
  // against kLineLimit below does not apply to it.
  if (i == n) return;
  if (line[i] == ';') {
    line.resize(i);
    return;
  }
  out.assign(line, 0, i);
  while (i < n) {
    if (line[i] == '\'') {
      size_t close = line.find('\'', i + 1);
      // An unclosed quote takes the rest of the line as the name. Both "a'n" and "a'n'b" look up
      // "n": 3 - 1 - 1 is one byte, with 3 the line's end in the first and the closing quote in
      // the second.
      std::string_view name(line.data() + i + 1, (close == std::string::npos ? n : close) - i - 1);
      if (const std::optional<std::string_view> value = strings.find(name, diag))
        out += *value;
      else if (warn_unknown)
        diag.warn(Warning::unknown_string, name);
      if (close == std::string::npos) break;
      i = close + 1;
      // The byte after the closing quote is handled in this same pass, so a second quote right
      // behind it is copied as it is and opens no name.
      if (i == n) break;
    }
    if (line[i] == '\\') {
      out += '\\';
      if (++i == n) break;
    }
    // Tested after the backslash step, so a backslash does not shield ';': "a\;b" becomes "a\". An
    // escaped quote or backslash falls through and is copied untested.
    if (line[i] == ';') break;
    out += line[i++];
    size_t stop = next_of<kStops>(line, i);
    out.append(line, i, stop - i);
    i = stop;
  }
  if (out.size() > kLineLimit) {
    diag.report(Error::substituted_line_too_long);
    out.resize(kLineLimit);
  }
  line.swap(out);
}

// The split at the first ':' as the reader did it before the walk.
bool reference_split(std::string& line, std::string& remainder) {
  static constexpr ByteSet kSplitStops("\"\\:;");
  bool quoted = false;
  for (size_t i = next_of<kSplitStops>(line, 0); i < line.size(); i = next_of<kSplitStops>(line, i + 1)) {
    char c = line[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    // The escaped byte replaces c after the quote test, so \" does not toggle `quoted`, while an
    // escaped ':' or ';' still acts as below.
    if (c == '\\') {
      if (++i == line.size()) return false;
      c = line[i];
    }
    if (c == ':' && !quoted) {
      // The tail must be copied before the line is cut: "a=1:b=2" splits at i = 3 into "a=1" and
      // "b=2".
      remainder.assign(line, i + 1);
      line.resize(i);
      return true;
    }
    // Ends the line even between double quotes, and leaves `remainder` as the caller passed it.
    if (c == ';') {
      line.resize(i);
      return false;
    }
  }
  return false;
}

struct SeenFindings : DiagnosticSink {
  std::vector<std::string> seen;
  // The position is left out, so two runs that differ only in where a finding is placed compare
  // equal.
  void emit(const Finding& f, const SourcePosition&) override {
    seen.push_back(std::to_string(static_cast<int>(f.error)) + "/" + std::to_string(static_cast<int>(f.warning)) +
                   ":" + std::string(f.word));
  }
};

}  // namespace

Outcome by_reference(const StringRegistry& strings, std::string_view physical, bool warn_unknown) {
  SeenFindings findings;
  SourcePosition at;
  Diagnostics diag(findings);
  diag.read_position_from(at);
  std::string line(physical), scratch, remainder;
  reference_substitute(strings, line, scratch, diag, warn_unknown);
  Outcome out;
  for (;;) {
    // After the swap below this holds the statement just done; left in place, it would be taken
    // for more input whenever the split finds no ':'.
    remainder.clear();
    reference_split(line, remainder);
    std::string cleaned = line;
    clean_statement(cleaned);
    // Without '=' the key prints as npos, the same number by_walk gives for a statement without a
    // value.
    if (!cleaned.empty()) out.push_back(line + " -> " + cleaned + " key " + std::to_string(cleaned.find('=')));
    if (remainder.empty()) break;
    line.swap(remainder);
  }
  out.insert(out.end(), findings.seen.begin(), findings.seen.end());
  return out;
}

Outcome by_walk(const StringRegistry& strings, std::string_view physical, bool warn_unknown) {
  SeenFindings findings;
  SourcePosition at;
  Diagnostics diag(findings);
  diag.read_position_from(at);
  // The line is walked where it lies, with bytes behind it that every scan
  // stops at: none of them may count.
  const std::string read = std::string(physical) + std::string(kBehindTheLine);
  PaddedLine substituted, cleaned;
  const std::string_view line =
      strings.substitute(std::string_view(read).substr(0, physical.size()), substituted, diag, warn_unknown);
  LineStatements statements;
  split_and_clean(line, cleaned, statements);
  Outcome out;
  // Nothing is filtered here, so the outcomes match only if the walk itself drops statements that
  // are empty once cleaned.
  for (const Statement& s : statements)
    out.push_back(std::string(s.raw) + " -> " + std::string(s.copy) + " key " +
                  std::to_string(s.value ? s.key.size() : std::string::npos));
  out.insert(out.end(), findings.seen.begin(), findings.seen.end());
  return out;
}

StringRegistry walk_registry() {
  SeenFindings findings;
  SourcePosition at;
  Diagnostics diag(findings);
  diag.read_position_from(at);
  StringRegistry strings;
  // Each argument as it lies in a line read, with bytes behind it.
  const auto define = [&](const std::string& argument) {
    const std::string read = argument + std::string(kBehindTheLine);
    strings.define(std::string_view(read).substr(0, argument.size()), diag);
  };
  for (const char* argument : {"a=x:y", "b=\"q\\", "c=; \t", "ab=' '", "q=\\\\", "k=\x83\x5c\"", "e="}) define(argument);
  define("l=\"" + std::string(190, 'z') + "\"");
  define("long=" + std::string(199, ':'));
  if (!findings.seen.empty()) std::abort();  // the values are defined as they are
  return strings;
}

}  // namespace zel::test
