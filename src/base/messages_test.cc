// SPDX-License-Identifier: MIT
#include "base/console.h"
#include "base/format.h"
#include "base/messages.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace zel {
namespace {

// Pins the title to its exact Shift_JIS bytes, checks that the error table has no holes and
// handles numbers beyond its ends, and tries the placeholders of format that console messages are
// filled in with.
TEST(Messages, TitleLineHasItsKnownShiftJisBytes) {
  // "------ ＺＥＬ　カスタマイズユーティリティー Ver.1.6 for DOS/V ------\n"
  const std::string expected =
      "------ "
      "\x82\x79\x82\x64\x82\x6b\x81\x40"
      "\x83\x4a\x83\x58\x83\x5e\x83\x7d\x83\x43\x83\x59\x83\x86\x81\x5b\x83\x65\x83\x42\x83\x8a"
      "\x83\x65\x83\x42\x81\x5b"
      " Ver.1.6 for DOS/V ------\n";
  EXPECT_EQ(sjis(Text::kTitle), expected);
}

TEST(Messages, EveryErrorCodeHasItsText) {
  EXPECT_EQ(error_message(0), "");
  // Converted to UTF-8 first, so the expected text can be written readably here.
  EXPECT_EQ(test::utf8(std::string(error_message(23))), "#elseの存在が矛盾しています。。");
  EXPECT_EQ(test::utf8(std::string(error_message(38))), "置換後の行が長すぎます。");
  // Starts at 1 because code 0 has an empty text, as checked above.
  for (int code = 1; code < kErrorCodeCount; ++code) EXPECT_FALSE(error_message(code).empty()) << code;
  EXPECT_EQ(error_message(kErrorCodeCount), "");
  EXPECT_EQ(error_message(-1), "");
}

TEST(Messages, FormatFillsTextsNumbersAndCharacters) {
  EXPECT_EQ(format("Error %s %d:%s\n", {"a.cfg", -3, "m"}), "Error a.cfg -3:m\n");
  EXPECT_EQ(format("    %c[ %s ]", {'^', "f1"}), "    ^[ f1 ]");
  EXPECT_EQ(format("100%%", {}), "100%");
  EXPECT_EQ(format("%d%% of %s", {5, "x"}), "5% of x");  // "%%" takes no argument
}

}  // namespace
}  // namespace zel
