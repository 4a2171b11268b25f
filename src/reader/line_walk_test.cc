// SPDX-License-Identifier: MIT
// The line walk against the functions it replaced, over millions of
// generated lines: the same statements, as written and cleaned, and the same
// diagnostics.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "line_walk_reference.h"
#include "reader/lexical.h"

namespace zel {
namespace {

using test::Outcome;

TEST(LineWalk, GivesWhatTheSubstitutionSplitAndCleaningGave) {
  const StringRegistry strings = test::walk_registry();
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
    const Outcome expected = test::by_reference(strings, line, warn);
    const Outcome got = test::by_walk(strings, line, warn);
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
      // 64 bytes, the longest line the masks take whole: the bytes behind
      // it hold ';', ':' and '"', which must not count.
      {std::string(30, 'a') + ":" + std::string(33, 'b'),
       {std::string(30, 'a') + " -> " + std::string(30, 'a'), std::string(33, 'b') + " -> " + std::string(33, 'b')}},
      {"\"" + std::string(62, 'c') + "\"", {"\"" + std::string(62, 'c') + "\" -> " + std::string(62, 'c')}},
  };
  // One output for every line, as the reader keeps one.
  PaddedLine out;
  LineStatements statements;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string read = c.line + std::string(test::kBehindTheLine);
    split_and_clean(std::string_view(read).substr(0, c.line.size()), out, statements);
    std::vector<std::string> got;
    for (const Statement& s : statements) got.push_back(std::string(s.raw) + " -> " + std::string(s.copy));
    EXPECT_EQ(got, c.statements);
  }
}

}  // namespace
}  // namespace zel
