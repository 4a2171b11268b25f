// The line walk against the functions it replaced: the substitution into a
// string, the split at ':' one statement at a time, and the cleaning of each
// statement. Both run over millions of generated lines and must give the
// same statements, as written and cleaned, and the same diagnostics.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "reader/lexical.h"
#include "reader/string_vars.h"

namespace zel {
namespace {

// The substitution as the reader did it before the walk.
void reference_substitute(const StringRegistry& strings, std::string& line, std::string& out, Diagnostics& diag,
                          bool warn_unknown) {
  static constexpr ByteSet kStops("'\\;");
  const size_t n = line.size();
  size_t i = next_of<kStops>(line, 0);
  if (i == n) return;
  if (line[i] == ';') {
    line.resize(i);
    return;
  }
  out.assign(line, 0, i);
  while (i < n) {
    if (line[i] == '\'') {
      size_t close = line.find('\'', i + 1);
      std::string_view name(line.data() + i + 1, (close == std::string::npos ? n : close) - i - 1);
      if (const std::optional<std::string_view> value = strings.find(name, diag))
        out += *value;
      else if (warn_unknown)
        diag.warn(Warning::unknown_string, name);
      if (close == std::string::npos) break;
      i = close + 1;
      if (i == n) break;
    }
    if (line[i] == '\\') {
      out += '\\';
      if (++i == n) break;
    }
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
    if (c == '\\') {
      if (++i == line.size()) return false;
      c = line[i];
    }
    if (c == ':' && !quoted) {
      remainder.assign(line, i + 1);
      line.resize(i);
      return true;
    }
    if (c == ';') {
      line.resize(i);
      return false;
    }
  }
  return false;
}

struct Findings : DiagnosticSink {
  std::vector<std::string> seen;
  void emit(const Finding& f, const SourcePosition&) override {
    seen.push_back(std::to_string(static_cast<int>(f.error)) + "/" + std::to_string(static_cast<int>(f.warning)) +
                   ":" + std::string(f.word));
  }
};

// What a line becomes: each statement as written and cleaned, with the
// length of its key, then the diagnostics.
using Outcome = std::vector<std::string>;

Outcome by_reference(const StringRegistry& strings, std::string_view physical, bool warn_unknown) {
  Findings findings;
  SourcePosition at;
  Diagnostics diag(findings);
  diag.read_position_from(at);
  std::string line(physical), scratch, remainder;
  reference_substitute(strings, line, scratch, diag, warn_unknown);
  Outcome out;
  for (;;) {
    remainder.clear();
    reference_split(line, remainder);
    std::string cleaned = line;
    clean_statement(cleaned);
    if (!cleaned.empty()) out.push_back(line + " -> " + cleaned + " key " + std::to_string(cleaned.find('=')));
    if (remainder.empty()) break;
    line.swap(remainder);
  }
  out.insert(out.end(), findings.seen.begin(), findings.seen.end());
  return out;
}

Outcome by_walk(const StringRegistry& strings, std::string_view physical, bool warn_unknown) {
  Findings findings;
  SourcePosition at;
  Diagnostics diag(findings);
  diag.read_position_from(at);
  PaddedLine read, substituted, cleaned;
  read.assign(physical);
  const PaddedLine& line = strings.substitute(read, substituted, diag, warn_unknown);
  std::vector<LineStatement> statements;
  split_and_clean(line, cleaned, statements);
  Outcome out;
  for (const LineStatement& s : statements)
    out.push_back(std::string(line.view().substr(s.raw_begin, s.raw_end - s.raw_begin)) + " -> " +
                  std::string(cleaned.view().substr(s.text_begin, s.text_end - s.text_begin)) + " key " +
                  std::to_string(s.equals == LineStatement::kNoEquals ? std::string::npos : s.equals - s.text_begin));
  out.insert(out.end(), findings.seen.begin(), findings.seen.end());
  return out;
}

// Values that bring in every byte the split and the cleaning stop at, and
// one long enough to overrun the line.
StringRegistry registry() {
  Findings findings;
  SourcePosition at;
  Diagnostics diag(findings);
  diag.read_position_from(at);
  StringRegistry strings;
  for (std::string_view argument : {"a=x:y", "b=\"q\\", "c=; \t", "ab=' '", "q=\\\\", "k=\x83\x5c\"", "e="})
    strings.define(argument, diag);
  strings.define("l=\"" + std::string(190, 'z') + "\"", diag);
  strings.define("long=" + std::string(199, ':'), diag);
  EXPECT_TRUE(findings.seen.empty());
  return strings;
}

TEST(LineWalk, GivesWhatTheSubstitutionSplitAndCleaningGave) {
  const StringRegistry strings = registry();
  // Mostly the bytes that matter to the rules, Shift_JIS lead bytes among
  // them (0x5C is also a backslash as a second byte).
  const std::string alphabet =
      std::string("aabkl=  \t\"\"\\\\::;''*#,%%") + "\x81\x9f\xe0\xfc\x80\xa0\xfd" + std::string(1, '\0');
  const char* count = std::getenv("ZELCUST_WALK_LINES");
  const long lines = count ? std::atol(count) : 1'000'000;
  std::mt19937_64 random(20261220);
  std::string line;
  for (long n = 0; n < lines; ++n) {
    line.clear();
    // Short lines mostly, some to the limit of a physical line.
    const size_t size = random() % 8 == 0 ? random() % (kLineLimit + 1) : random() % 24;
    for (size_t k = 0; k < size; ++k) {
      const uint64_t r = random();
      line += r % 29 == 0 ? "'long'" : r % 13 == 0 ? "'l'" : std::string(1, alphabet[r % alphabet.size()]);
      if (line.size() > kLineLimit) line.resize(kLineLimit);
    }
    const bool warn = n % 2 == 0;
    const Outcome expected = by_reference(strings, line, warn);
    const Outcome got = by_walk(strings, line, warn);
    if (got != expected) {
      ADD_FAILURE() << "line " << testing::PrintToString(line);
      EXPECT_EQ(got, expected);
      return;
    }
  }
}

TEST(LineWalk, SplitsAtTheFirstColonOutsideQuotes) {
  const struct {
    std::string line;
    std::vector<std::string> statements;  // as written -> cleaned
  } cases[] = {
      {"a=1:b=2:c", {"a=1 -> a=1", "b=2 -> b=2", "c -> c"}},
      {"\"a:b\":c", {"\"a:b\" -> a:b", "c -> c"}},
      {"a\\\":b", {"a\\\" -> a\\", "b -> b"}},  // to the split an escaped quote opens nothing
      {"\"a\\\":b\":c", {"\"a\\\":b\" -> a\":b", "c -> c"}},
      {"a\\:b", {"a\\ -> a\\", "b -> b"}},      // a backslash does not keep ':' from splitting
      {"a;b:c", {"a -> a"}},                    // ';' ends the line
      {"\"a;b\":c", {"\"a -> a"}},              // also inside quotes
      {"abc\\", {"abc\\ -> abc\\"}},
      {"\x83\x5c:x", {"\x83\x5c -> \x83\x5c", "x -> x"}},  // nor does a second byte 0x5C
      {"\"\x83\x5c\":x", {"\"\x83\x5c\":x -> \x83\x5c:x"}},  // which escapes the quote to the split only
      {" : :a", {"a -> a"}},                    // statements that clean to nothing are left out
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    PaddedLine line, out;
    line.assign(c.line);
    std::vector<LineStatement> statements;
    split_and_clean(line, out, statements);
    std::vector<std::string> got;
    for (const LineStatement& s : statements)
      got.push_back(c.line.substr(s.raw_begin, s.raw_end - s.raw_begin) + " -> " +
                    std::string(out.view().substr(s.text_begin, s.text_end - s.text_begin)));
    EXPECT_EQ(got, c.statements);
  }
}

}  // namespace
}  // namespace zel
