// SPDX-License-Identifier: MIT
#include "sections/treedir.h"

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "test_support.h"

namespace zel {
namespace {

using test::compile;
using V = std::vector<std::string>;

TEST(TreeDir, WorkedExampleAndKeys) {
  test::Result r = compile("*TREEDIR\nC=\"C:\\\\TREE\"\nd=\"D:\\\\WORK\"\nApple=X\n");
  ASSERT_EQ(r.status, 0) << r.output;
  // A zero byte comes first, then C:\TREE with its terminator takes bytes 1 to 8 and D:\WORK 9 to
  // 16, so X starts at 17.
  EXPECT_EQ(r.word(Block::treedir_offsets, 2), 1);
  EXPECT_EQ(r.word(Block::treedir_offsets, 3), 9);
  EXPECT_EQ(r.word(Block::treedir_offsets, 0), 17);
  EXPECT_EQ(r.word(Block::treedir_text_size), 19);
  EXPECT_EQ(r.block(Block::treedir_text), std::string("\0C:\\TREE\0D:\\WORK\0X\0", 19));

  test::Result keys = compile("*TREEDIR\nc=1\nCdrive=2\n{=3\n[=4\nz=\nw\n");
  ASSERT_EQ(keys.status, 0) << keys.output;
  // Cdrive counts as C. Its text is appended at 3 and only the offset moves; the replaced text 1
  // stays in the area.
  EXPECT_EQ(keys.word(Block::treedir_offsets, 2), 3);   // the later statement wins
  EXPECT_EQ(keys.word(Block::treedir_offsets, 26), 7);  // '[' and '{' share the last entry
  EXPECT_EQ(keys.word(Block::treedir_offsets, 25), 9);  // an empty text is stored
  EXPECT_EQ(keys.word(Block::treedir_offsets, 22), 10);
  EXPECT_EQ(keys.block(Block::treedir_text), std::string("\0" "1\0" "2\0" "3\0" "4\0\0\0", 11));

  test::Result empty = compile("*TREEDIR\n");
  EXPECT_EQ(empty.word(Block::treedir_text_size), 1);
}

TEST(TreeDir, FaultsAndCapacity) {
  // None of these falls in A to [ after folding: 0x7F becomes _, the backslash is the byte right
  // behind [, and only the first byte of the double-byte character is looked at, not its 0x41.
  for (const char* key : {"1", "@", "_", "\x7f", "\x83\x41", "\\"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(compile(std::string("*TREEDIR\n") + key + "=x\n").diagnostics(), V{"zel.cfg:2:bad_drive"});
  }
  // 31999 bytes of room: 127 texts of 250 bytes and their terminators take 31877.
  std::string big;
  // These statements all set entry 0, yet each takes new room, since replaced text is not freed.
  for (int i = 0; i < 127; ++i) big += "a=" + std::string(250, 'x') + "\n";
  // 122 bytes are left: 121 characters and a terminator.
  EXPECT_TRUE(compile("*TREEDIR\n" + big + "b=" + std::string(121, 'y') + "\n").diagnostics().empty());
  EXPECT_EQ(compile("*TREEDIR\n" + big + "b=" + std::string(122, 'y') + "\n").diagnostics(),
            V{"zel.cfg:129:treedir_text_full"});
}

}  // namespace
}  // namespace zel
