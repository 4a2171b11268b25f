// SPDX-License-Identifier: MIT
// The bundled example compiles cleanly and carries what it says.
#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "image/items.h"
#include "sections/key_bindings.h"
#include "test_support.h"

namespace zel {
namespace {

// Compiles the bundled example configuration with the keys.cfg beside it and checks that the image
// blocks hold what the example sets. Most texts are reached in two steps: a word from an offsets
// block gives the position in a text block, and c_string reads from there up to the next zero
// byte.
std::string c_string(const std::string& block, uint16_t offset) {
  return std::string(block.c_str() + offset);
}

TEST(Example, CompilesIntoTheImageItDescribes) {
  const std::string dir = ZELCUST_SOURCE_DIR "/examples/";
  test::Result r = test::compile({{"zel.cfg", test::read_file(dir + "zel.cfg")},
                                  {"keys.cfg", test::read_file(dir + "keys.cfg")}});
  ASSERT_EQ(r.status, 0) << test::utf8(r.output);
  EXPECT_TRUE(r.diagnostics().empty());

  EXPECT_EQ(r.word(Block::color_values, 10), 39);  // cursor = 32 + 7
  EXPECT_EQ(r.word(Block::other_values, kCmtfileItem), 0);
  // The length 13 is passed because the literal holds zeros: eight characters of name and five of
  // padding.
  EXPECT_EQ(r.block(Block::comment_file_name), std::string("memo.dat\0\0\0\0\0", 13));

  // Four words belong to each key, so this is the index of the key's first word, used for the help
  // offsets and the bindings alike.
  const int f1 = find_key("f1") * 4;
  const std::string help = r.block(Block::help_text);
  EXPECT_EQ(test::utf8(c_string(help, r.word(Block::help_offsets, f1))), "ファイルメニュー");
  EXPECT_NE(r.word(Block::key_bindings, f1), 0);

  const std::string menus = r.block(Block::menu_text);
  EXPECT_EQ(test::utf8(c_string(menus, r.word(Block::menu_title_offsets, 0))), "ファイル");
  EXPECT_EQ(test::utf8(c_string(menus, r.word(Block::menu_title_offsets, 1))), "ツール, その他");
  EXPECT_EQ(r.word(Block::menu_numbers_1, 1), 30);

  EXPECT_EQ(r.block(Block::launch_patterns).substr(0, 6), std::string("*.TXT\0", 6));
  const std::string launch = r.block(Block::launch_text);
  EXPECT_EQ(c_string(launch, r.word(Block::launch_command_offsets, 120)), "lha.exe x $F");
  EXPECT_EQ(c_string(launch, r.word(Block::launch_command_offsets, 0)).substr(0, 1), ">");

  // Three double-byte characters take the first six bytes.
  EXPECT_EQ(test::utf8(r.block(Block::funckey_labels).substr(0, 6)), "ヘルプ");
  const std::string tree = r.block(Block::treedir_text);
  EXPECT_EQ(c_string(tree, r.word(Block::treedir_offsets, 2)), "C:\\DOS");  // #if took the dosv branch
  // Entries go by drive letter from A = 0, so D is 3.
  EXPECT_EQ(c_string(tree, r.word(Block::treedir_offsets, 3)), "D:\\WORK");
}

}  // namespace
}  // namespace zel
