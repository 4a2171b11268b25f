// SPDX-License-Identifier: MIT
#include "image/image.h"
#include "image/layout.h"

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "test_support.h"

namespace zel {
namespace {

// The cast to uint8_t keeps a byte from 0x80 up from being sign-extended where char is signed.
// Bytes 0x19 0x00 give 25.
uint16_t le(const std::string& s, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[offset]) | static_cast<uint8_t>(s[offset + 1]) << 8);
}

TEST(Layout, EmptyConfigurationGivesTheDefaultImage) {
  test::Result r = test::compile("");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string& f = r.image;
  ASSERT_EQ(f.size(), 14948u);
  EXPECT_EQ(f.substr(0, kHeadSize), test::standin_head());
  EXPECT_EQ(f.substr(463, 25), std::string("ZEL Custom Data Ver.1.0 \x1a", 25));
  // The size words: M, L, N, H, and T further on.
  EXPECT_EQ(le(f, 488), 0);
  EXPECT_EQ(le(f, 490), 0);
  // The menu, help and treedir texts start with one zero byte in use, so their sizes are 1, not 0.
  EXPECT_EQ(le(f, 492), 1);
  EXPECT_EQ(le(f, 494), 1);
  for (size_t i = 0; i < kColorItems.size(); ++i)
    EXPECT_EQ(le(f, 496 + 2 * i), kColorItems[i].default_value) << kColorItems[i].name;
  // The other items follow the 28 colour words: 496 + 28 * 2 = 552.
  for (size_t i = 0; i < kOtherItems.size(); ++i)
    EXPECT_EQ(le(f, 552 + 2 * i), kOtherItems[i].default_value) << kOtherItems[i].name;
  EXPECT_EQ(le(f, 496 + 2 * 10), 32);  // cursor
  EXPECT_EQ(le(f, 552 + 2 * 1), 25);   // wdsp
  // With M = L = 0 and N = 1: menu_text's one zero byte at 12848.
  EXPECT_EQ(f[12848], '\0');
  // The comment file name's offset is 14012 with empty texts; the one byte of menu_text moves it
  // to 14013.
  EXPECT_EQ(f.substr(14013, 13), std::string("dirq.dat\0\0\0\0\0", 13));
  EXPECT_EQ(le(f, 14026), 1);  // treedir_text_size
  // The size word ends at 14028 and 27 offsets take 54 bytes, which gives 14082.
  EXPECT_EQ(f[14082], '\0');   // treedir_text
  EXPECT_EQ(f[14947], '\0');   // help_text
  // Everything else of the image is zero.
  for (size_t i = 576; i < 9600; ++i) ASSERT_EQ(f[i], '\0') << i;
  for (size_t i = 9600; i < 12848; ++i) ASSERT_EQ(f[i], '\0') << i;
}

TEST(Layout, OffsetsFollowTheTextSizes) {
  // The members stand in TextSizes order, treedir_text (40) before help_text (50), unlike the size
  // words in the image.
  TextSizes s{10, 20, 30, 40, 50};
  EXPECT_EQ(block_offset(Block::macro_entry_offsets, s), 9610u);
  EXPECT_EQ(block_offset(Block::launch_text, s), 11658u);
  // Only the texts ahead of a block move it: 12848 + 10 + 20 = 12878.
  EXPECT_EQ(block_offset(Block::menu_text, s), 12878u);
  EXPECT_EQ(block_offset(Block::menu_current, s), 12908u);
  // The 60 is the macro, launch and menu texts together, 10 + 20 + 30.
  EXPECT_EQ(block_offset(Block::help_offsets, s), 14081u + 60 + 40);
  EXPECT_EQ(image_file_size(s), 14945u + 60 + 40 + 50);
}

TEST(Layout, ViewRefusesBlocksOutsideTheFile) {
  test::Result r = test::compile("");
  ImageView whole(r.image);
  ASSERT_TRUE(whole.block(Block::help_text));
  // The last byte of the file is all of help_text, so the cut takes that block alone; help_offsets
  // ends just before it.
  std::string cut = r.image.substr(0, r.image.size() - 1);
  ImageView truncated(cut);
  EXPECT_FALSE(truncated.block(Block::help_text));
  EXPECT_TRUE(truncated.block(Block::help_offsets));
  // 400 bytes end before the size words at 488.
  EXPECT_FALSE(ImageView(std::string_view(r.image).substr(0, 400)).sizes());
}

}  // namespace
}  // namespace zel
