// SPDX-License-Identifier: MIT
// *MENU and *EXECNAME.
#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "sections/launch.h"
#include "sections/menus.h"
#include "test_support.h"

namespace zel {
namespace {

using test::compile;
using V = std::vector<std::string>;

TEST(Menus, WorkedExample) {
  // Only the first three commas split a header, so the second title keeps its comma; an item
  // stores its key alone, so =x is dropped from Move.
  test::Result r = compile("*MENU\n>file=2,3,20,File\n-Copy\n-Move=x\n>edit=10,3,16,Edit,Undo\n-Undo\n");
  ASSERT_EQ(r.status, 0) << r.output;
  // Offset 0 holds a zero byte, so the first title starts at 1: File at 1, Copy at 6, Move at 11,
  // the second title at 16, Undo at 26, 31 bytes in all.
  EXPECT_EQ(r.block(Block::menu_text), std::string("\0File\0Copy\0Move\0Edit,Undo\0Undo\0", 31));
  EXPECT_EQ(r.word(Block::menu_text_size), 31);
  EXPECT_EQ(r.word(Block::menu_title_offsets, 0), 1);
  EXPECT_EQ(r.word(Block::menu_title_offsets, 1), 16);
  EXPECT_EQ(r.word(Block::menu_item_offsets, 0), 6);
  EXPECT_EQ(r.word(Block::menu_item_offsets, 1), 11);
  EXPECT_EQ(r.word(Block::menu_item_offsets, 25), 26);
  EXPECT_EQ(r.word(Block::menu_numbers_1, 0), 2);
  EXPECT_EQ(r.word(Block::menu_numbers_2, 0), 3);
  EXPECT_EQ(r.word(Block::menu_numbers_3, 0), 20);
  EXPECT_EQ(r.word(Block::menu_numbers_1, 1), 10);
  EXPECT_EQ(r.word(Block::menu_numbers_3, 1), 16);
  EXPECT_EQ(r.word(Block::menu_current), 1);
  EXPECT_EQ(r.word(Block::menu_item_count), 1);
}

TEST(Menus, HeadersItemsAndSections) {
  // The odd numbers show how a field is read: 5x gives 5, an empty field 0, and -1 wraps to 65535.
  // The headers b and c lack some or all of their fields, and other=line is only warned of, so the
  // status stays 0.
  test::Result r = compile(
      "*MENU\n-early\n>a=5x,,-1,\n-one\n*COLOR\nframe=1\n*MENU\n-two\n>b\n>c=1,2\nother=line\n");
  ASSERT_EQ(r.status, 0) << r.output;
  // -early fills menu 0 before any header; -two continues menu a.
  EXPECT_EQ(r.block(Block::menu_text), std::string("\0early\0\0one\0two\0\0\0", 18));
  EXPECT_EQ(r.word(Block::menu_item_offsets, 0), 8);  // -one replaced -early at entry 0
  EXPECT_EQ(r.word(Block::menu_item_offsets, 1), 12);
  EXPECT_EQ(r.word(Block::menu_numbers_1, 0), 5);
  EXPECT_EQ(r.word(Block::menu_numbers_2, 0), 0);
  EXPECT_EQ(r.word(Block::menu_numbers_3, 0), 65535);
  // The title of a is empty but still takes a byte: the zero at 7, right behind early at 1 to 5
  // and its terminator at 6.
  EXPECT_EQ(r.word(Block::menu_title_offsets, 0), 7);
  EXPECT_EQ(r.word(Block::menu_numbers_1, 2), 1);
  EXPECT_EQ(r.word(Block::menu_numbers_2, 2), 2);
  EXPECT_EQ(r.word(Block::menu_current), 2);
}

TEST(Menus, Capacities) {
  std::string items;
  for (int i = 0; i < 25; ++i) items += "-i" + std::to_string(i) + "\n";
  EXPECT_TRUE(compile("*MENU\n>m=0,0,0,t\n" + items).diagnostics().empty());
  EXPECT_EQ(compile("*MENU\n>m=0,0,0,t\n" + items + "-extra\n").diagnostics(), V{"zel.cfg:28:too_many_menu_items"});

  // 4095 bytes of room: 17 items of 239 bytes and their terminators take 4080.
  std::string big;
  for (int i = 0; i < 17; ++i) big += (i == 0 ? ">m=0,0,0," : "-") + std::string(239, 'x') + "\n";
  // 4080 bytes leave 15: 14 characters and a terminator fit exactly, one more does not.
  EXPECT_TRUE(compile("*MENU\n" + big + "-" + std::string(14, 'y') + "\n").diagnostics().empty());
  EXPECT_EQ(compile("*MENU\n" + big + "-" + std::string(15, 'y') + "\n").diagnostics(), V{"zel.cfg:19:menu_text_full"});

  // A header beyond the registry stores nothing for itself and its items.
  const std::string menus = test::numbered(">m", 0, 20);
  test::Result over = compile("*MENU\n" + menus + ">x=1,2,3,t\n-item\n");
  EXPECT_EQ(over.diagnostics(),
            (V{"zel.cfg:21:too_many_menus", "zel.cfg:22:too_many_menus", "zel.cfg:22:undefined_menu_label"}));
  EXPECT_EQ(over.compiled_block(Block::menu_text), std::string(21, '\0'));  // 20 empty titles
}

TEST(Launch, WorkedExample) {
  const std::string labels = test::numbered(">l", 1, 5);
  // The labels l1 to l4 take macro indexes 1 to 4, as slot 0 is the start label, so viewer is 5
  // and =>viewer is stored as >5.
  test::Result r = compile("*MACRO\n" + labels + ">viewer\n*EXECNAME\n>text\n-*.TXT=>viewer\n-*.DOC=EDIT\n"
                           ">arc\n-*.LZH=>viewer\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.word(Block::launch_text_size), 11);
  EXPECT_EQ(r.block(Block::launch_text), std::string(">5\0EDIT\0>5\0", 11));
  std::string patterns = r.block(Block::launch_patterns);
  EXPECT_EQ(patterns.substr(0, 12), std::string("*.TXT\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(patterns.substr(12, 12), std::string("*.DOC\0\0\0\0\0\0\0", 12));
  // The second group starts at entry 120, and 120 patterns of 12 bytes are 1440.
  EXPECT_EQ(patterns.substr(1440, 12), std::string("*.LZH\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(r.word(Block::launch_command_offsets, 0), 0);
  EXPECT_EQ(r.word(Block::launch_command_offsets, 1), 3);
  EXPECT_EQ(r.word(Block::launch_command_offsets, 120), 8);
}

TEST(Launch, EntriesPatternsAndCommands) {
  // A > refers to a label only at the front of a command, so x>y stays as written. The entry
  // cursor survives *COLOR, so *.D is entry 3, at byte 36.
  test::Result r = compile("*EXECNAME\n-*.A=x>y\n-ABCDEFGH.TXT=\n-*.C\n*COLOR\n*EXECNAME\n-*.D=a=b\n");
  ASSERT_EQ(r.status, 0) << r.output;
  std::string patterns = r.block(Block::launch_patterns);
  EXPECT_EQ(patterns.substr(12, 12), "ABCDEFGH.TXT");  // 12 bytes, no terminator
  EXPECT_EQ(patterns.substr(36, 12), std::string("*.D\0\0\0\0\0\0\0\0\0", 12));
  // The second and third entries have no command, yet each stores a lone terminator.
  EXPECT_EQ(r.block(Block::launch_text), std::string("x>y\0\0\0a=b\0", 10));

  EXPECT_TRUE(compile("*EXECNAME\n").block(Block::launch_text).empty());
  EXPECT_EQ(compile("*EXECNAME\n-ABCDEFGHI.TXT=x\n").diagnostics(), V{"zel.cfg:2:pattern_too_long"});
  EXPECT_EQ(compile("*EXECNAME\n>g\n-x=>nothere\n").diagnostics(), V{"zel.cfg:3:undefined_label"});
}

TEST(Launch, Capacities) {
  std::string entries;
  for (int i = 0; i < 120; ++i) entries += "-p" + std::to_string(i) + "=c\n";
  EXPECT_TRUE(compile("*EXECNAME\n" + entries).diagnostics().empty());
  EXPECT_EQ(compile("*EXECNAME\n" + entries + "-extra=c\n").diagnostics(), V{"zel.cfg:122:too_many_launch_entries"});

  // 4096 bytes: 16 commands of 250 bytes and their terminators take 4016.
  std::string big;
  for (int i = 0; i < 16; ++i) big += "-p=" + std::string(250, 'x') + "\n";
  // 80 bytes are left, enough for 79 characters and a terminator.
  EXPECT_TRUE(compile("*EXECNAME\n" + big + "-q=" + std::string(79, 'y') + "\n").diagnostics().empty());
  EXPECT_EQ(compile("*EXECNAME\n" + big + "-q=" + std::string(80, 'y') + "\n").diagnostics(),
            V{"zel.cfg:18:launch_text_full"});

  // A group beyond the registry stores nothing for its entries.
  const std::string groups = test::numbered(">g", 0, 5);
  test::Result over = compile("*EXECNAME\n" + groups + ">x\n-p=c\n");
  EXPECT_EQ(over.diagnostics(), (V{"zel.cfg:6:too_many_launch_groups", "zel.cfg:7:too_many_launch_groups",
                                   "zel.cfg:7:undefined_launch_label"}));
  EXPECT_EQ(over.compiled_block(Block::launch_text), "");
  EXPECT_EQ(over.compiled_block(Block::launch_patterns), std::string(7200, '\0'));
}

}  // namespace
}  // namespace zel
