// SPDX-License-Identifier: MIT
#include "sections/captions.h"

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "test_support.h"

namespace zel {
namespace {

using test::compile;
using V = std::vector<std::string>;

std::string slot(const test::Result& r, int s) { return r.block(Block::funckey_labels).substr(s * 16, 16); }
std::string padded(const std::string& caption) { return caption + std::string(16 - caption.size(), '\0'); }

TEST(Captions, WorkedExample) {
  test::Result r = compile(
      "*FUNCKEY\n>0=Help,Copy,Move\nRename,Delete\n>1=ABCDEFGHIJKLMNOPQ\n>3=,X\nUndo=Redo\n>4=Y\nZ\n");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::pair<int, std::string> expected[] = {
      {0, "Help"}, {1, "Copy"}, {2, "Move"}, {3, "Rename"}, {4, "Delete"}, {5, ""},
      {15, "ABCDEFGHIJKLMNO"}, {16, ""}, {45, ""}, {46, "X"}, {47, "Undo"}, {48, ""}, {59, ""}};
  for (const auto& [s, caption] : expected) EXPECT_EQ(slot(r, s), padded(caption)) << s;
}

TEST(Captions, BanksListsAndCursor) {
  const struct {
    std::string statements;
    int slot;
    std::string caption;
  } cases[] = {
      {">1=a\n>1=", 15, ""},                 // an empty list stores one empty caption
      {">1=a\n>1=b,", 16, ""},               // so does a trailing ','
      {">2=a,b,", 31, "b"},
      {">x=a", 0, "a"},                       // not a number: bank 0
      {">0=a\n*COLOR\n*FUNCKEY\nb", 1, "b"},  // the cursor goes on across sections
      {">3=a\n>4=b\n>0=c", 0, "c"},
      {">4=a\nb\n>3=c", 45, "c"},
      {">2184=a\n>0=z", 0, "z"},
      {">-1=a", 0, ""},                       // a negative slot stores nothing
      {">2185=a", 0, ""},                     // 15 * 2185 wraps negative
      // The cut counts bytes and may split a double-byte character.
      {">3=ab\x83\x41\x83\x41\x83\x41\x83\x41\x83\x41\x83\x41\x83\x41", 45,
       "ab\x83\x41\x83\x41\x83\x41\x83\x41\x83\x41\x83\x41\x83"},
      {">0", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements);
    test::Result r = compile("*FUNCKEY\n" + c.statements + "\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(slot(r, c.slot), padded(c.caption));
  }
  // Rewriting a slot replaces all of it.
  test::Result again = compile("*FUNCKEY\n>0=LONGCAPTION\n>0=ab\n");
  EXPECT_EQ(slot(again, 0), padded("ab"));
  // Captions beyond the banks vanish: the block stays zero.
  test::Result none = compile("*FUNCKEY\n>4=a\n>-2=b\nc,d\n");
  EXPECT_EQ(none.block(Block::funckey_labels), std::string(960, '\0'));
}

}  // namespace
}  // namespace zel
