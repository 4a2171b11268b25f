// SPDX-License-Identifier: MIT
#include "base/decimal.h"

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "reader/lexical.h"

namespace zel {
namespace {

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

}  // namespace
}  // namespace zel
