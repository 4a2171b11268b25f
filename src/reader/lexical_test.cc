// SPDX-License-Identifier: MIT
#include "reader/lexical.h"

#include <gtest/gtest.h>

#include "reader_recording.h"
#include "test_support.h"

namespace zel {
namespace {

// A physical line in section *COLOR and the statements it becomes, as the
// handlers of pass 2 receive them.
TEST(Lexical, PhysicalLinesBecomeCleanStatements) {
  const struct {
    std::string line;
    std::vector<std::string> statements;
  } cases[] = {
      {"  key = value ; note", {"key=value"}},
      {"a=\"x y\":b=2", {"a=x y", "b=2"}},
      {"a=\"x:y\"", {"a=x:y"}},
      {"a=1\\:b", {"a=1\\", "b"}},
      {"a=\"C:\\dos\"", {"a=C:dos"}},
      {"a=\"C:\\\\dos\"", {"a=C:\\dos"}},
      {"a=\"x\\\"y\"", {"a=x\"y"}},
      {"a=x\\\"y", {"a=x\\y"}},
      {"a=\"p\\\\\\q\"", {"a=p\\\\q"}},
      {"a=\"x;y\"", {"a=x"}},
      {"k=\"a\\;b\"", {"k=a"}},
      {"a=\"\x83\x5c\"", {"a=\x83\x5c"}},
      {"a=\"\x83\x5c\":b=1", {"a=\x83\x5c:b=1"}},
      {":x=1", {"x=1"}},
      {"a=\"unclosed b", {"a=unclosed b"}},
      {"a=1\rb", {"a=1b"}},
      {std::string("a=1\0b=2", 7), {"a=1"}},
      {"   ", {}},
      {"; only a comment", {}},
      {"a=1::b=2:", {"a=1", "b=2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    test::Recording r = test::record(c.line + "\n");
    std::vector<std::string> got;
    for (const std::string& s : r.of_pass(2)) got.push_back(s.substr(2, s.find(" @") - 2));
    EXPECT_EQ(got, c.statements);
  }
}

TEST(Lexical, CleansCommentsBlanksQuotesAndEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {" a = b\t", "a=b"},
      {"\"a b\" c", "a bc"},
      {"\"a\\\"b\"", "a\"b"},          // an escape pair inside quotes
      {"\"a\\\\b\"", "a\\b"},
      {"a\\\"b c\"", "a\\b c"},        // outside quotes a backslash is a byte
      {"a ; comment", "a"},
      {"\"a;b\"", "a;b"},              // ';' inside quotes is kept by the cleaning
      {"\"\x83\x5c\"x\"", "\x83\x5cx"},  // a second byte 0x5C is no escape
      {"\"\x83\x40\\\"x\"", "\x83\x40\"x"},  // a backslash behind a double-byte character is one
      // The lead bytes are 0x81-0x9F and 0xE0-0xFC; behind any other byte a
      // backslash escapes.
      {"\"\x80\\" "x\"", "\x80" "x"}, {"\"\x81\\" "x\"", "\x81\\" "x"}, {"\"\x9f\\" "x\"", "\x9f\\" "x"},
      {"\"\xa0\\" "x\"", "\xa0" "x"}, {"\"\xdf\\" "x\"", "\xdf" "x"}, {"\"\xe0\\" "x\"", "\xe0\\" "x"},
      {"\"\xfc\\" "x\"", "\xfc\\" "x"}, {"\"\xfd\\" "x\"", "\xfd" "x"},
      {"\"ab", "ab"},                  // an open quote runs to the end
      {"\"\\", ""},                   // an escape at the very end
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    std::string s = in;
    clean_statement(s);
    EXPECT_EQ(s, out);
  }
}

TEST(Lexical, SmallTextOperations) {
  std::string s = "\"my name\" = x";
  remove_blanks_and_quotes(s);
  EXPECT_EQ(s, "my name=x");

  const struct {
    std::string_view line;
    LineStart start;
  } starts[] = {
      {"", LineStart::nothing},       {" \t", LineStart::nothing},   {"; %m", LineStart::nothing},
      {" \t;x", LineStart::nothing}, {" \t%m", LineStart::call},    {"%m", LineStart::call},
      {"*COLOR", LineStart::mark},   {"\t#def,m", LineStart::mark}, {" x%m", LineStart::text},
      {"\x83\x5c", LineStart::text}, {"=1", LineStart::text},
  };
  for (const auto& c : starts) EXPECT_EQ(line_start(c.line), c.start) << c.line;

  EXPECT_TRUE(equal_ignoring_case("*color", "*COLOR"));
  EXPECT_TRUE(equal_ignoring_case("az", "AZ"));  // both ends of the letters
  EXPECT_TRUE(equal_ignoring_case("AZ", "az"));
  EXPECT_FALSE(equal_ignoring_case("`", "@"));  // the bytes beside them do not fold
  EXPECT_FALSE(equal_ignoring_case("{", "["));  // only a-z fold
}

TEST(Lexical, CleaningIsLinearInTheLength) {
  // Backslashes inside quotes in a long statement: an escape pair, then one
  // copied as it is, and so on; the last one escapes the end.
  std::string s = "\"" + std::string(4000, '\\');
  clean_statement(s);
  EXPECT_EQ(s, std::string(2666, '\\'));
}

}  // namespace
}  // namespace zel
