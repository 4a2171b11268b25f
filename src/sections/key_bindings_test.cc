// SPDX-License-Identifier: MIT
#include "sections/key_bindings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "compile_fixture.h"
#include "image/keys.h"
#include "test_support.h"

namespace zel {
namespace {

using test::compile;
using V = std::vector<std::string>;

// A key owns four adjacent slots: plain, '\', '^' and '@' as modifiers 0 to 3. f1 is key 98, so
// its plain slot is 98 * 4 = 392. The name must exist, since -1 would give a negative slot.
int slot(const char* key, int modifier = 0) { return find_key(key) * 4 + modifier; }

// Every key name in any letter case, and names that are none, found as a
// search of the list in order, with letter case folded, finds them.
TEST(KeyBindings, FindKeyIsTheFirstNameEqualButForLetterCase) {
  // The plain search that the hashed table has to agree with: the lowest key number wins where
  // names differ in letter case alone.
  auto linear = [](std::string_view name) {
    for (int k = 0; k < kKeyCount; ++k)
      if (equal_ignoring_case(kKeyNames[static_cast<size_t>(k)], name)) return k;
    return -1;
  };
  // "hiraganas" has 9 bytes, one more than a folded word holds, and so is turned away before the
  // table is searched.
  std::vector<std::string> names = {"", "f13", "hiraganas", "muhenka", "F", "p_u", "\x82\x60", "entEr "};
  // The length is given so that the zero byte stays in the name. "esc" and "esc\0" fold to the
  // same word, and the size has to tell them apart.
  names.push_back(std::string("esc\0", 4));
  for (std::string_view key : kKeyNames) {
    std::string upper(key), mixed(key), changed(key);
    for (size_t k = 0; k < key.size(); ++k) {
      upper[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[k])));
      if (k % 2) mixed[k] = upper[k];
    }
    // Flipping bit 0x40 makes a near miss in the last byte: "f1" becomes "fq" and "esc" becomes
    // "es#".
    if (!key.empty()) changed.back() = static_cast<char>(changed.back() ^ 0x40);
    names.insert(names.end(), {std::string(key), upper, mixed, changed, std::string(key) + "x"});
  }
  for (const std::string& name : names) EXPECT_EQ(find_key(name), linear(name)) << name;
  EXPECT_EQ(find_key(""), 64);
}

TEST(KeyBindings, WorkedExample) {
  // Index 0 belongs to start, so a to d take 1 to 4 and cp gets 5, the value expected in the three
  // slots.
  test::Result r = compile("*MACRO\n>a\n>b\n>c\n>d\n>cp=[f1],^(c),@[x]%Copy\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(slot("f1"), 392);
  EXPECT_EQ(slot("c", 2), 174);
  EXPECT_EQ(slot("x", 3), 171);
  EXPECT_EQ(r.word(Block::key_bindings, 392), 5);
  EXPECT_EQ(r.word(Block::key_bindings, 174), 5);
  EXPECT_EQ(r.word(Block::key_bindings, 171), 5);
  // Offset 0 means no help, so texts begin at 1. The specs closed by ']' store a copy each: "Copy"
  // and its terminator take 5 bytes, which puts the second copy at 6 and the size at 11. The spec
  // closed by ')' stores none.
  EXPECT_EQ(r.word(Block::help_offsets, 392), 1);
  EXPECT_EQ(r.word(Block::help_offsets, 174), 0);
  EXPECT_EQ(r.word(Block::help_offsets, 171), 6);
  EXPECT_EQ(r.word(Block::help_text_size), 11);
  EXPECT_EQ(r.block(Block::help_text), std::string("\0Copy\0Copy\0", 11));
}

// A value part of a '>m' line (m is label 1) and the slots it binds.
TEST(KeyBindings, KeySpecLists) {
  // In "x1]" the opening byte goes unexamined and the name is "1", key 1, slot 4. "]]" closes at
  // its first byte and names the rest, the ']' key; "[]]" closes at its second and has the empty
  // name, key 64. In "[\]" the backslash stands behind the bracket, so it is a key name and no
  // modifier.
  const struct {
    std::string value;
    std::vector<int> bound;  // slots bound to label 1
    std::vector<int> with_help;
    V diagnostics;
  } cases[] = {
      {"[F1]", {392}, {}, {}},
      {"[Esc],[ENTER]", {0, 28 * 4}, {}, {}},
      {"[]", {64 * 4}, {}, {}},
      {"x1]", {4}, {}, {}},
      {"(f1]%h", {392}, {392}, {}},
      {"]]", {40 * 4}, {}, {}},
      {"[]]", {64 * 4}, {}, {}},
      {"\\[a],^[a],@[a]", {29 * 4 + 1, 29 * 4 + 2, 29 * 4 + 3}, {}, {}},
      {"[f1]xyz,[f2]", {392, 396}, {}, {}},
      {"[f1],[nokey],[f3]", {392, 400}, {}, {"zel.cfg:3:unknown_key"}},
      {"[f1],[f2", {392}, {}, {}},
      {"%help", {}, {}, {}},
      {"[f1],[f1]", {392}, {}, {"zel.cfg:3:duplicate_key"}},
      {"[\\]", {13 * 4}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    test::Result r = compile("*MACRO\n>start\n>m=" + c.value + "\n");
    EXPECT_EQ(r.diagnostics(), c.diagnostics);
    if (!c.diagnostics.empty()) continue;
    // Walking the whole table also catches a binding that lands in a slot the case does not list.
    for (int s = 0; s < kKeySlots; ++s) {
      bool bound = std::find(c.bound.begin(), c.bound.end(), s) != c.bound.end();
      bool help = std::find(c.with_help.begin(), c.with_help.end(), s) != c.with_help.end();
      ASSERT_EQ(r.word(Block::key_bindings, s), bound ? 1 : 0) << s;
      ASSERT_EQ(r.word(Block::help_offsets, s) != 0, help) << s;
    }
  }
}

TEST(KeyBindings, HelpTexts) {
  // A '%' with nothing behind it still stores a text, a lone terminator at offset 1, so the slot
  // differs from one without help.
  test::Result empty = compile("*MACRO\n>m=[f1]%\n");
  ASSERT_EQ(empty.status, 0);
  EXPECT_EQ(empty.word(Block::help_offsets, 392), 1);
  EXPECT_EQ(empty.block(Block::help_text), std::string("\0\0", 2));

  // The first '%' ends the key list; the comma and the second '%' behind it belong to the text.
  test::Result quoted = compile("*MACRO\n>m=[f1]%\"Copy  it, 100%\"\n");
  EXPECT_EQ(quoted.block(Block::help_text), std::string("\0Copy  it, 100%\0", 16));

  // start has index 0, so the slot still reads as unbound when the second line binds it.
  test::Result start_twice = compile("*MACRO\n>start=[f1]\n>start=[f1]\n");
  EXPECT_TRUE(start_twice.diagnostics().empty());

  // A rebinding replaces the offset; the old text stays behind.
  test::Result again = compile("*MACRO\n>a=[f1]%one\n>b=[f1]%two\n");
  EXPECT_EQ(again.diagnostics(), (V{"zel.cfg:3:duplicate_key"}));
}

TEST(KeyBindings, HelpTextThatDoesNotFitReportsError25) {
  // 42 texts of 240 bytes and their terminators fill offsets 1 to 10122 of
  // help_text; 117 bytes are left.
  const char* prefixes[] = {"", "\\", "^", "@"};
  std::string config = "*MACRO\n";
  // Ten function keys with four modifiers give 40 distinct slots, and esc and tab bring the last
  // two, so no duplicate_key error gets mixed in.
  for (int i = 0; i < 42; ++i) {
    std::string key = i < 40 ? std::string(kKeyNames[98 + i / 4]) : (i == 40 ? "esc" : "tab");
    config += ">m" + std::to_string(i) + "=" + prefixes[i % 4] + "[" + key + "]%" +
              std::string(240, 'h') + "\n";
  }
  test::Result fits = compile(config + ">last=[enter]%" + std::string(116, 'z') + "\n");
  ASSERT_EQ(fits.status, 0) << fits.output.substr(0, 300);
  EXPECT_EQ(fits.word(Block::help_text_size), 10240);
  test::Result beyond = compile(config + ">last=[enter]%" + std::string(117, 'z') + "\n");
  EXPECT_EQ(beyond.diagnostics(), V{"zel.cfg:44:help_text_full"});
  EXPECT_EQ(beyond.status, 1);
}

}  // namespace
}  // namespace zel
