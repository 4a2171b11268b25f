// SPDX-License-Identifier: MIT
#include "sections/labels.h"

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "test_support.h"

namespace zel {
namespace {

using test::compile;
using V = std::vector<std::string>;

// The index each '>' line's label gets, read back from macro_entry_offsets:
// with only label lines, the n-th label record ends at offset n.
TEST(Labels, MacroLabelsTakeSlotsInOrderAndStartTakesSlotZero) {
  // a, b and c take 1, 2 and 3 although start stands between them, because start goes to slot 0
  // without using up an index.
  test::Result r = compile("*MACRO\n>a\n>start\n>b\n>c\njump,nothere\n");
  EXPECT_EQ(r.diagnostics(), V{"zel.cfg:6:undefined_label"});
  // jump,nothere yields the count, 4.
  test::Result ok = compile("*MACRO\n>a\n>start\n>b\n>c\n");
  ASSERT_EQ(ok.status, 0) << ok.output;
  // start is the second label line, so its entry offset is 2, while a, the first line, has index 1
  // and offset 1.
  EXPECT_EQ(ok.word(Block::macro_entry_offsets, 0), 2);
  EXPECT_EQ(ok.word(Block::macro_entry_offsets, 1), 1);
  EXPECT_EQ(ok.word(Block::macro_entry_offsets, 2), 3);
  EXPECT_EQ(ok.word(Block::macro_entry_offsets, 3), 4);
}

TEST(Labels, Diagnostics) {
  std::string name20(20, 'n'), name21(21, 'n');
  const std::string menus = test::numbered(">m", 0, 20), launches = test::numbered(">l", 0, 5);
  // start and 0 both name slot 0, and the later line replaces the name, so the earlier label's own
  // line fails its lookup in pass 2. A third ">a" reports twice, once for each earlier slot. With
  // the menus full, ">m3" is a duplicate but still found, whereas ">extra" is refused and then
  // undefined.
  const struct {
    std::string config;
    V diagnostics;
  } cases[] = {
      {"*MACRO\n>Start\njump,start\n", {"zel.cfg:3:undefined_label"}},  // case-sensitive
      {"*MACRO\n>start\n>start\njump,start\n", {}},
      {"*MACRO\n>start\n>0\njump,start\n", {"zel.cfg:2:undefined_label", "zel.cfg:4:undefined_label"}},
      {"*MACRO\n>0\n>start\njump,0\n", {"zel.cfg:2:undefined_label", "zel.cfg:4:undefined_label"}},
      {"*MACRO\njump\n", {}},                          // the empty name is slot 0's
      {"*MACRO\n>\n", {"zel.cfg:2:duplicate_label"}},  // against slot 0
      {"*MACRO\n>a\n>a\n>a\n", {"zel.cfg:3:duplicate_label", "zel.cfg:4:duplicate_label", "zel.cfg:4:duplicate_label"}},
      {"*MACRO\n>" + name20 + "\n", {}},
      {"*MACRO\n>" + name21 + "\n", {"zel.cfg:2:name_too_long"}},
      {"*MACRO\n>x\n*MENU\n>x=0,0,0,t\n", {}},  // separate registries
      {"*MENU\n" + menus, {"zel.cfg:21:too_many_menus"}},
      {"*MENU\n" + menus + ">extra\n",
       {"zel.cfg:21:too_many_menus", "zel.cfg:22:too_many_menus", "zel.cfg:22:undefined_menu_label"}},
      {"*MENU\n" + menus + ">m3\n",
       {"zel.cfg:21:too_many_menus", "zel.cfg:22:duplicate_menu_label", "zel.cfg:22:too_many_menus"}},
      {"*MENU\n>a\n>a\n", {"zel.cfg:3:duplicate_menu_label"}},
      {"*EXECNAME\n" + launches, {"zel.cfg:6:too_many_launch_groups"}},
      {"*EXECNAME\n>a\n>a\n", {"zel.cfg:3:duplicate_launch_label"}},
      {"*EXECNAME\n>a\n-x=>b\n*MACRO\n>b\n", {}},  // used before its definition
      {"*MACRO\nextexec,nothere\n", {"zel.cfg:2:undefined_launch_label"}},
      {"*MACRO\nmenu,nothere\n", {"zel.cfg:2:undefined_menu_label"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    test::Result r = compile(c.config);
    EXPECT_EQ(r.diagnostics(), c.diagnostics);
    EXPECT_EQ(r.status, c.diagnostics.empty() ? 0 : 1);
  }
}

TEST(Labels, MacroLabelsStopBeforeIndex1024) {
  std::string labels;
  // With start's slot 0 these 1023 labels use up the 1024 indices that have an entry offset.
  for (int i = 1; i <= 1023; ++i) labels += ">l" + std::to_string(i) + "\n";
  test::Result full = compile("*MACRO\n" + labels + "jump,l1023\n");
  ASSERT_EQ(full.status, 0) << full.output.substr(0, 300);
  // The label records are one byte each, so the jump record begins at offset 1023. The literal is
  // split because the hex escape would otherwise swallow the digits.
  EXPECT_EQ(full.block(Block::macro_code).substr(1023, 6), std::string("\x18" "1023\0", 6));

  test::Result beyond = compile("*MACRO\n" + labels + ">l1024\n>l1025\njump,l1024\n");
  EXPECT_EQ(beyond.diagnostics(),
            (V{"zel.cfg:1025:too_many_labels", "zel.cfg:1026:too_many_labels", "zel.cfg:1025:undefined_label",
               "zel.cfg:1026:undefined_label", "zel.cfg:1027:undefined_label"}));
}

}  // namespace
}  // namespace zel
