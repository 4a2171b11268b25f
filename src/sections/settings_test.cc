#include "sections/settings.h"

#include <algorithm>
#include <regex>
#include <utility>

#include <gtest/gtest.h>

#include "base/decimal.h"
#include "base/perfect_names.h"
#include "image/items.h"
#include "image/macro_commands.h"
#include "reader/lexical.h"
#include "compile_fixture.h"
#include "test_support.h"

namespace zel {
namespace {

using test::compile;
using V = std::vector<std::string>;

TEST(Decimal, ReadsSignedDecimalsInSixteenBits) {
  const struct {
    std::string text;
    uint16_t value;
  } cases[] = {
      {"7", 7}, {"  \t\n+12x", 12}, {"-1", 65535}, {"0x1F", 0}, {"", 0}, {"-", 0},
      {"65536", 0}, {"70000", 4464}, {"99999999999", static_cast<uint16_t>(99999999999ull % (1ull << 32))},
      {"--1", 0}, {"\r\v\f7", 7},  // every white space from 0x0A to 0x0D is skipped
  };
  for (const auto& c : cases) EXPECT_EQ(read_decimal(c.text), c.value) << c.text;
}

// The reading of a value written tightly (digits and '+' alone) is the
// general reading where that finds the value plain, and refuses the rest.
TEST(Decimal, TheTightReadingAgreesWithTheGeneralOne) {
  const auto general_sum = [](std::string_view text) {
    uint16_t sum = read_decimal(text);
    for (size_t k = 0; k < text.size(); ++k)
      if (text[k] == '+') sum = static_cast<uint16_t>(sum + read_decimal(text.substr(k + 1)));
    return sum;
  };
  std::vector<std::string> texts = {"65535", "65536", "32767+32768", "32768+32768", "0065535", "99999999999"};
  // Every text of up to seven of these bytes.
  const std::string alphabet = "09+5";
  std::vector<std::string> shorter = {""};
  for (int length = 1; length <= 7; ++length) {
    std::vector<std::string> longer;
    for (const std::string& t : shorter)
      for (char c : alphabet) longer.push_back(t + c);
    texts.insert(texts.end(), longer.begin(), longer.end());
    shorter = std::move(longer);
  }
  for (const std::string& text : texts) {
    for (bool sum : {false, true}) {
      SCOPED_TRACE(text + (sum ? " as a sum" : ""));
      const std::optional<uint16_t> tight = read_tight_number(text, sum);
      ASSERT_EQ(tight.has_value(), reads_plainly(text, sum));
      if (tight) {
        EXPECT_EQ(*tight, sum ? general_sum(text) : read_decimal(text));
      }
    }
  }
}

// Which texts read plainly, by the grammar of a plain number: terms of
// digits, joined by '+' in a sum, where written with blanks, tabs and quotes
// around each; no partial sum above 65535. Every text of up to five bytes of
// an alphabet of each kind of byte is asked.
TEST(Decimal, ExactlyTheNumbersWrittenPlainlyReadPlainly) {
  const std::regex spaced_sum("[ \t\"]*[0-9]+[ \t\"]*(\\+[ \t\"]*[0-9]+[ \t\"]*)*");
  const std::regex spaced_one("[ \t\"]*[0-9]+[ \t\"]*");
  const std::regex tight_sum("[0-9]+(\\+[0-9]+)*");
  const std::regex tight_one("[0-9]+");
  const auto sums_fit = [](const std::string& text) {
    uint64_t total = 0, term = 0;
    for (char c : text) {
      if (c >= '0' && c <= '9') term = std::min<uint64_t>(term * 10 + static_cast<uint64_t>(c - '0'), 1u << 20);
      if (c == '+') total += std::exchange(term, 0);
      if (total + term > 0xFFFF) return false;
    }
    return true;
  };
  std::vector<std::string> texts = {"65535", "65536", "6553 5", "32767+32768", "32768+32768", "1+65535",
                                    "0065535", "99999999999", "7 +\t\"8\""};
  std::vector<std::string> shorter = {""};
  for (int length = 1; length <= 5; ++length) {
    std::vector<std::string> longer;
    for (const std::string& t : shorter)
      for (char c : std::string("09+ \t\"x")) longer.push_back(t + c);
    texts.insert(texts.end(), longer.begin(), longer.end());
    shorter = std::move(longer);
  }
  for (const std::string& text : texts)
    for (bool sum : {false, true}) {
      SCOPED_TRACE(testing::PrintToString(text) + (sum ? " as a sum" : ""));
      const bool fits = sums_fit(text);
      EXPECT_EQ(reads_plainly(text, sum), fits && std::regex_match(text, sum ? spaced_sum : spaced_one));
      EXPECT_EQ(read_tight_number(text, sum).has_value(),
                fits && std::regex_match(text, sum ? tight_sum : tight_one));
    }
}

// A value as written that reads plainly has the value that the reading of
// its cleaned text gives, term by term: such a statement is read in one
// walk of what was written.
TEST(Decimal, APlainValueIsWhatItsCleanedTextReads) {
  std::vector<std::string> texts = {"", "5 + 7+1", "\"65535\"", "32767 + 32768", "65535 +1", "1 +\t2 \""};
  for (size_t k = 0; k < texts.size(); ++k)
    if (texts[k].size() < 5)
      for (char c : std::string("09+ \"\t")) texts.push_back(texts[k] + c);
  for (const std::string front : {"k=", "k = ", "\"k=", "k\"=", " k=\" "})
    for (const std::string& text : texts) {
      const std::string raw = front + text;
      std::string cleaned = raw;
      clean_statement(cleaned);
      const std::string value = cleaned.substr(cleaned.find('=') + 1);
      // As written: behind the first '=', blanks and tabs around it aside.
      std::string_view written = std::string_view(raw).substr(raw.find('=') + 1);
      while (!written.empty() && (written.front() == ' ' || written.front() == '\t')) written.remove_prefix(1);
      while (!written.empty() && (written.back() == ' ' || written.back() == '\t')) written.remove_suffix(1);
      for (bool sum : {false, true}) {
        SCOPED_TRACE(testing::PrintToString(raw) + (sum ? " as a sum" : ""));
        const std::optional<uint16_t> plain = plain_number(written, sum);
        ASSERT_EQ(plain.has_value(), reads_plainly(written, sum));
        if (plain) {
          uint16_t read = read_decimal(value);
          for (size_t k = 0; sum && k < value.size(); ++k)
            if (value[k] == '+') read = static_cast<uint16_t>(read + read_decimal(value.substr(k + 1)));
          EXPECT_EQ(*plain, read);
        }
      }
    }
}

TEST(Settings, ColourAndOtherStatements) {
  const struct {
    std::string statements;
    Block block;
    int index;
    uint16_t value;
    V diagnostics;
  } cases[] = {
      {"*COLOR\nframe=7", Block::color_values, 0, 7, {}},
      {"*COLOR\ncursor = 32 + 7", Block::color_values, 10, 39, {}},
      {"*COLOR\n   cursor=32+7", Block::color_values, 10, 39, {}},
      {"*COLOR\n\t\"item=7+8", Block::color_values, 1, 15, {}},
      {"*COLOR\nitem=7+8+16", Block::color_values, 1, 31, {}},
      {"*COLOR\ncont=7-1", Block::color_values, 2, 7, {}},
      {"*COLOR\ncont=7+-1", Block::color_values, 2, 6, {}},
      {"*COLOR\nlabel=-1", Block::color_values, 7, 65535, {}},
      {"*COLOR\nnormal=0x1F", Block::color_values, 9, 0, {}},
      {"*COLOR\nnormal=", Block::color_values, 9, 0, {}},
      {"*COLOR\nnormal", Block::color_values, 9, 0, {}},
      {"*COLOR\nframe=1\nframe=2", Block::color_values, 0, 2, {}},
      {"cmtdir=9", Block::color_values, 27, 9, {}},  // before any header: *COLOR
      {"*COLOR\nFrame=7", Block::color_values, 0, 5, {"zel.cfg:2:5"}},
      {"*COLOR\nframes=7", Block::color_values, 0, 5, {"zel.cfg:2:5"}},
      {"wdsp=25", Block::color_values, 0, 5, {"zel.cfg:1:5"}},
      {"*OTHER\nwdsp=25+1", Block::other_values, 1, 25, {}},
      {"*OTHER\ncmtprd=3", Block::other_values, 11, 3, {}},
      {"*OTHER\ncmtfile=12ab", Block::other_values, 5, 12, {}},
      {"*OTHER\nframe=1", Block::other_values, 0, 2, {"zel.cfg:2:6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements);
    test::Result r = compile(c.statements + "\n");
    EXPECT_EQ(r.diagnostics(), c.diagnostics);
    if (c.diagnostics.empty()) {
      EXPECT_EQ(r.word(c.block, c.index), c.value);
    }
  }
}

TEST(Settings, CommentFileName) {
  const struct {
    std::string value;
    std::string field;  // the 13 bytes of comment_file_name
    V diagnostics;
  } cases[] = {
      {"memo.txt", std::string("memo.txt\0\0\0\0\0", 13), {}},
      {"ab", std::string("ab\0q.dat\0\0\0\0\0", 13), {}},
      {"abcdefghijkl", std::string("abcdefghijkl\0", 13), {}},
      {"abcdefghijklm", std::string("dirq.dat\0\0\0\0\0", 13), {"zel.cfg:2:7"}},
      {"", std::string("\0irq.dat\0\0\0\0\0", 13), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    test::Result r = compile("*OTHER\ncmtfile=" + c.value + "\n");
    EXPECT_EQ(r.diagnostics(), c.diagnostics);
    if (c.diagnostics.empty()) {
      EXPECT_EQ(r.block(Block::comment_file_name), c.field);
    }
  }
  // A double-byte name counts its bytes.
  test::Result kanji = compile("*OTHER\ncmtfile=\x83\x81\x83\x82\x83\x81\x83\x82.txt\n");
  EXPECT_EQ(kanji.block(Block::comment_file_name), std::string("\x83\x81\x83\x82\x83\x81\x83\x82.txt\0", 13));
}

template <size_t N>
void finds_each_name_and_no_other(const std::array<std::string_view, N>& names) {
  const PerfectNames<N> table(names);
  const auto index_of = [&](const std::string& name) {
    const auto* at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? -1 : static_cast<int>(at - names.begin());
  };
  // Both lookups; the padded one reads `behind` behind the name.
  const auto check = [&](const std::string& name, const std::string& behind) {
    const int expected = index_of(name);
    EXPECT_EQ(table.find(name), expected) << testing::PrintToString(name);
    const std::string buffer = name + behind + std::string(16, 'e');
    EXPECT_EQ(table.find_padded(std::string_view(buffer).substr(0, name.size())), expected)
        << testing::PrintToString(name);
  };
  for (size_t i = 0; i < N; ++i) {
    const std::string name(names[i]);
    check(name, "");
    // Any byte changed, one byte more or less: another name.
    for (size_t k = 0; k < name.size(); ++k)
      for (char c : {'a', 'z', '\0', '\xff'}) {
        std::string other = name;
        if (other[k] == c) continue;
        other[k] = c;
        check(other, "");
      }
    check(name + name.back(), "");
    // The name's last byte behind a name one byte shorter.
    check(name.substr(0, name.size() - 1), name.substr(name.size() - 1));
  }
  for (std::string_view short_name : {"", "a", "\xff"}) EXPECT_EQ(table.find(short_name), -1);
}

TEST(PerfectNames, FindsEachItemAndNoOther) {
  finds_each_name_and_no_other(item_names(kColorItems));
  finds_each_name_and_no_other(item_names(kOtherItems));
  // The macro commands but the empty name of code 0.
  std::array<std::string_view, kMacroCommands.size() - 1> commands;
  std::copy(kMacroCommands.begin() + 1, kMacroCommands.end(), commands.begin());
  finds_each_name_and_no_other(commands);
}

}  // namespace
}  // namespace zel
