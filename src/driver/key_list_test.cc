// SPDX-License-Identifier: MIT
#include "driver/key_list.h"

#include <sstream>

#include <gtest/gtest.h>

#include "test_support.h"

namespace zel {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(KeyList, ListsEveryModifierInDisplayOrder) {
  Tables t;
  const int f1 = 98, unnamed = 64, a = 29;
  t.key_bindings[f1 * 4 + 2] = 3;  // ^f1, no help
  t.key_bindings[unnamed * 4] = 1;
  uint16_t offset;
  ASSERT_TRUE(append_text(t.help_text, t.help_text_size, "Help", offset));
  t.help_offsets[unnamed * 4] = offset;
  t.help_offsets[a * 4 + 3] = offset;  // a help text shows even without a binding

  StringConsole out;
  print_key_list(t, out);
  std::vector<std::string> lines = lines_of(test::utf8(out.text()));
  ASSERT_EQ(lines.size(), 1u + 4 * 97);
  EXPECT_EQ(lines[0], "●ＨＥＬＰ一覧 ----------------------------------------");
  EXPECT_EQ(lines[1], "     [ esc ]\t== [未定義]");
  EXPECT_EQ(lines[1 + 68], "     [  ]\t== Help");           // key 64 at position 68
  EXPECT_EQ(lines[1 + 97 * 2 + 82], "    ^[ f1 ]\t== ");   // bound, no help text
  EXPECT_EQ(lines[1 + 97 * 3 + 39], "    @[ a ]\t== Help");
  EXPECT_EQ(lines[1 + 97 + 35], "    \\[ \\ ]\t== [未定義]");  // the backslash key
  EXPECT_EQ(lines.back(), "    @[  ]\t== [未定義]");
}

}  // namespace
}  // namespace zel
