// SPDX-License-Identifier: MIT
#include "sections/macro_compiler.h"

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "test_support.h"

namespace zel {
namespace {

using test::compile;
using V = std::vector<std::string>;

TEST(MacroCompiler, WorkedExample) {
  // The stream by offset: start's label record at 0, message at 1 to 5, jump at 6 to 8 with loop
  // as "1", loop's label record at 9, menu at 10 to 12 with files as "0", beep at 13 and 14, and
  // the closing zero at 15. An entry offset points just behind its label record, hence 1 and 10.
  test::Result r = compile(
      "*MENU\n>files=0,0,0,Files\n"
      "*MACRO\n>start\nmessage,a=b\njump,loop\n>loop\nmenu,files\nbeep\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.word(Block::macro_code_size), 16);
  EXPECT_EQ(r.block(Block::macro_code),
            std::string("\x00\x1b" "a=b\x00\x18" "1\x00\x00\x1a" "0\x00\x1d\x00\x00", 16));
  EXPECT_EQ(r.word(Block::macro_entry_offsets, 0), 1);
  EXPECT_EQ(r.word(Block::macro_entry_offsets, 1), 10);
  for (int i = 2; i < kMacroEntries; ++i) ASSERT_EQ(r.word(Block::macro_entry_offsets, i), 0) << i;
}

// Statements of *MACRO after '>start' and '>loop' ... the bytes of the stream
// behind the label record of '>start'.
TEST(MacroCompiler, CommandRecords) {
  // The argument starts behind the first comma of the line, so "message=a,b" keeps just "b". A
  // macro reference is the last field, set off by a comma or a space: "abc,loop" becomes "abc,1"
  // and "a loop" becomes "a 1". For menu and extexec the whole argument is the label, so "a,b" is
  // one name. Literals are split where a hex escape would run on into the text.
  const struct {
    std::string statements;
    std::string stream;  // macro_code behind the first label record
    V diagnostics;
  } cases[] = {
      {"beep", std::string("\x1d\x00\x00", 3), {}},
      {"end", std::string("\x01\x00\x00", 3), {}},
      {"message=a,b",
       std::string("\x1b"
                   "b\x00\x00",
                   4),
       {}},
      {"jump,abc,loop",
       std::string("\x18"
                   "abc,1\x00\x00",
                   8),
       {}},
      {"Jump,loop", std::string("", 0), {"zel.cfg:4:unknown_command"}},
      {",x", std::string("", 0), {"zel.cfg:4:unknown_command"}},
      {"if,loop\nifc,loop",
       std::string("\x42"
                   "1\x00\x44"
                   "1\x00\x00",
                   7),
       {}},
      {"ifres,\"a b\",loop",
       std::string("\x0c"
                   "a b,1\x00\x00",
                   8),
       {}},
      {"call,\"a loop\"",
       std::string("\x19"
                   "a 1\x00\x00",
                   6),
       {}},
      {"menu,a,b",
       std::string("\x1a"
                   "0\x00\x00",
                   4),
       {}},
      {"extexec,x,y",
       std::string("\x0b"
                   "0\x00\x00",
                   4),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements);
    test::Result r = compile("*MENU\n>a,b\n*EXECNAME\n>x,y\n*MACRO\n>start\n>loop\n" + c.statements + "\n");
    // The menu and launch labels above shift the lines by 4.
    V shifted;
    // The line number stands between the first and the last colon: "zel.cfg:4:unknown_command"
    // turns into "zel.cfg:8:unknown_command".
    for (const std::string& d : c.diagnostics) {
      size_t a = d.find(':'), b = d.rfind(':');
      shifted.push_back(d.substr(0, a + 1) + std::to_string(std::stoi(d.substr(a + 1, b - a - 1)) + 4) +
                        d.substr(b));
    }
    EXPECT_EQ(r.diagnostics(), shifted);
    if (c.diagnostics.empty()) {
      // Two bytes are skipped, the label records of start and loop.
      EXPECT_EQ(r.block(Block::macro_code).substr(2), c.stream);
    }
  }
}

TEST(MacroCompiler, LabelLinesAndTheStreamSize) {
  test::Result labels_only = compile("*MACRO\n>a\n>b\n>c\n");
  // Command lines set the size, so labels alone leave it 0, although the cursor moves on and c
  // still gets offset 3.
  EXPECT_EQ(labels_only.word(Block::macro_code_size), 0);
  EXPECT_EQ(labels_only.word(Block::macro_entry_offsets, 3), 3);

  test::Result trailing = compile("*MACRO\n>a\nbeep\n>b\n>c\n");
  // a's record, beep's two bytes and the closing zero make 4. The labels behind it move the cursor
  // to 4 and 5 but leave the size alone.
  EXPECT_EQ(trailing.word(Block::macro_code_size), 4);
  EXPECT_EQ(trailing.word(Block::macro_entry_offsets, 2), 4);
  EXPECT_EQ(trailing.word(Block::macro_entry_offsets, 3), 5);
}

TEST(MacroCompiler, ReferenceGrowsWhenRewritten) {
  const std::string labels = test::numbered(">l", 1, 300);
  // l1 to l299 come first, so a has index 300 and the one-byte name is written as three digits.
  // The 300 label records put the command at offset 300.
  test::Result r = compile("*MACRO\n" + labels + ">a\njump,a\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.block(Block::macro_code).substr(300), std::string("\x18" "300\x00\x00", 6));
}

TEST(MacroCompiler, DoubleByteNamesBelongToTheReference) {
  // The second byte of the first character is 0x5c, the same as a backslash, so reading byte by
  // byte could mistake it for one.
  const std::string name = "\x83\x5c\x83\x74\x83\x67";  // ソフト
  test::Result r = compile("*MACRO\n>" + name + "\njump,x" + name + "\njump," + name + "\n");
  EXPECT_EQ(r.diagnostics(), V{"zel.cfg:3:undefined_label"});  // x + the name is looked up whole
  test::Result ok = compile("*MACRO\n>start\n>" + name + "\njump," + name + "\n");
  ASSERT_EQ(ok.status, 0);
  EXPECT_EQ(ok.block(Block::macro_code).substr(2), std::string("\x18" "1\x00\x00", 4));
}

TEST(MacroCompiler, StreamThatDoesNotFitReportsError24) {
  // Each record: code, 97 bytes of argument, terminator = 99 bytes.
  std::string lines;
  const std::string arg(97, 'x');
  for (int i = 0; i < 103; ++i) lines += "message," + arg + "\n";
  // 1 + 103 * 99 = 10198; a record of 41 more bytes and the zero behind it
  // still fit.
  test::Result fits = compile("*MACRO\n>start\n" + lines + "message," + std::string(39, 'y') + "\n");
  ASSERT_EQ(fits.status, 0) << fits.output.substr(0, 200);
  EXPECT_EQ(fits.word(Block::macro_code_size), 10240);
  test::Result beyond = compile("*MACRO\n>start\n" + lines + "message," + std::string(40, 'y') + "\n");
  EXPECT_EQ(beyond.diagnostics(), V{"zel.cfg:106:macro_code_full"});
  // A reference counts as the index it is written as: "start" is 0.
  for (size_t n : {37, 38}) {
    // With n = 37 the argument shrinks from 43 bytes to 39, "start" being written as "0", and just
    // fits; 38 makes it 40, one too many.
    test::Result jump = compile("*MACRO\n>start\n" + lines + "jump," + std::string(n, 'y') + ",start\n");
    EXPECT_EQ(jump.diagnostics(), n == 37 ? V{} : V{"zel.cfg:106:macro_code_full"}) << n;
    if (n == 37) {
      EXPECT_EQ(jump.block(Block::macro_code).substr(10198), "\x18" + std::string(37, 'y') + std::string(",0\0\0", 4));
    }
  }

  // A label line once the stream is full: its record lies beyond the block,
  // and its entry offset behind the stream's end.
  test::Result label = compile("*MACRO\n>start\n" + lines + "message," + std::string(39, 'y') + "\n>last\n");
  ASSERT_EQ(label.status, 0) << label.output.substr(0, 200);
  EXPECT_EQ(label.word(Block::macro_code_size), 10240);
  // The full stream leaves the cursor at 10239, on the closing zero. The label record writes
  // another zero there, so the block stays the same, and the offset becomes 10240, one past the
  // last byte.
  EXPECT_EQ(label.word(Block::macro_entry_offsets, 1), 10240);
  EXPECT_EQ(label.block(Block::macro_code), fits.block(Block::macro_code));
}

}  // namespace
}  // namespace zel
