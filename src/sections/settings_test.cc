// SPDX-License-Identifier: MIT
#include "sections/settings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/items.h"
#include "compile_fixture.h"
#include "test_support.h"

namespace zel {
namespace {

using test::compile;
using V = std::vector<std::string>;

TEST(Settings, ColourAndOtherStatements) {
  // Only *COLOR values are sums. Reading a term stops at its first non-digit, so 7-1 gives 7 and
  // 0x1F gives 0, while in 7+-1 the second term is 65535 and the sum wraps to 6. In *OTHER, 25+1
  // therefore stays 25, and cmtfile also stores the number its name starts with: 12ab gives 12.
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
      {"*COLOR\nFrame=7", Block::color_values, 0, 5, {"zel.cfg:2:unknown_color_item"}},
      {"*COLOR\nframes=7", Block::color_values, 0, 5, {"zel.cfg:2:unknown_color_item"}},
      {"wdsp=25", Block::color_values, 0, 5, {"zel.cfg:1:unknown_color_item"}},
      {"*OTHER\nwdsp=25+1", Block::other_values, 1, 25, {}},
      {"*OTHER\ncmtprd=3", Block::other_values, 11, 3, {}},
      {"*OTHER\ncmtfile=12ab", Block::other_values, 5, 12, {}},
      {"*OTHER\nframe=1", Block::other_values, 0, 2, {"zel.cfg:2:unknown_other_item"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements);
    test::Result r = compile(c.statements + "\n");
    EXPECT_EQ(r.diagnostics(), c.diagnostics);
    // A row that expects a fault checks the diagnostics only; its index and value are not
    // compared.
    if (c.diagnostics.empty()) {
      EXPECT_EQ(r.word(c.block, c.index), c.value);
    }
  }
}

TEST(Settings, CommentFileName) {
  // The field starts out as dirq.dat, and a new name overwrites only its own bytes and the
  // terminator: ab leaves q.dat behind the zero at byte 2, and an empty name clears just the first
  // byte. Twelve bytes are the longest name, as the thirteenth is the terminator.
  const struct {
    std::string value;
    std::string field;  // the 13 bytes of comment_file_name
    V diagnostics;
  } cases[] = {
      {"memo.txt", std::string("memo.txt\0\0\0\0\0", 13), {}},
      {"ab", std::string("ab\0q.dat\0\0\0\0\0", 13), {}},
      {"abcdefghijkl", std::string("abcdefghijkl\0", 13), {}},
      {"abcdefghijklm", std::string("dirq.dat\0\0\0\0\0", 13), {"zel.cfg:2:comment_file_name_too_long"}},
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
  // Four characters of two bytes and .txt make 12 bytes, which just fits.
  EXPECT_EQ(kanji.block(Block::comment_file_name), std::string("\x83\x81\x83\x82\x83\x81\x83\x82.txt\0", 13));
}

}  // namespace
}  // namespace zel
