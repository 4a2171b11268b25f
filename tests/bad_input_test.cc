// SPDX-License-Identifier: MIT
// Input at the edge of every capacity, and input that is not text at all.
#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "test_support.h"

namespace zel {
namespace {

using test::compile;
using V = std::vector<std::string>;

// A line under a header no handler wants whose reference brings in no
// header mark does nothing, and the lines behind it are read as ever.
TEST(BadInput, ALineOfNoSectionWithAReferenceLeavesTheLinesBehindIt) {
  const test::Result unknown = compile("#string,v=1\n*FOO\nx='v'\n*TREEDIR\nC=after\n");
  const test::Result clean = compile("*TREEDIR\nC=after\n");
  EXPECT_EQ(unknown.diagnostics(), (std::vector<std::string>{"zel.cfg:2:unknown_section", "zel.cfg:2:unknown_section"}));
  EXPECT_EQ(unknown.compiled_block(Block::treedir_text), clean.compiled_block(Block::treedir_text));
  EXPECT_EQ(unknown.compiled_block(Block::treedir_offsets), clean.compiled_block(Block::treedir_offsets));
}

TEST(Capacity, LastLabelsThatCompile) {
  EXPECT_EQ(compile("*MENU\n" + test::numbered(">m", 0, 19)).status, 0);
  EXPECT_EQ(compile("*EXECNAME\n" + test::numbered(">l", 0, 4)).status, 0);
  EXPECT_EQ(compile(test::numbered("#string,v", 0, 500, "=x")).status, 0);
  EXPECT_EQ(compile(test::numbered("#def,m", 0, 2048, "\n#enddef")).status, 0);
}

TEST(Capacity, BodyOfExactly16384Bytes) {
  // The name "zel.cfg" and its terminator, the end mark, and lines of 2 +
  // text + 1 bytes: 12 + 160 * 102 = 16332; a last line of 49 bytes fills it.
  // The lines are comments, which a body stores as written.
  std::string body;
  for (int i = 0; i < 160; ++i) body += ";" + std::string(98, 'x') + "\n";
  test::Result full = compile("#def,m\n" + body + ";" + std::string(48, 'y') + "\n#enddef\n%m\n");
  EXPECT_EQ(full.status, 0) << full.output.substr(0, 300);
  test::Result over = compile("#def,m\n" + body + ";" + std::string(49, 'y') + "\n#enddef\n%m\n");
  EXPECT_EQ(over.diagnostics(), V{"zel.cfg:1:def_body_too_long"});
}

TEST(Capacity, SubstitutedLineOf256Characters) {
  const std::string value(127, 'v');
  test::Result full = compile("#string,v=" + value + "\n'v'=x" + value + "\n");  // no colour item
  EXPECT_EQ(full.diagnostics(), V{"zel.cfg:2:unknown_color_item"});              // the line is whole, not cut
  test::Result over = compile("#string,v=" + value + "\n'v'=xx" + value + "\n");
  EXPECT_EQ(over.diagnostics(), (V{"zel.cfg:2:substituted_line_too_long", "zel.cfg:2:substituted_line_too_long",
                                   "zel.cfg:2:unknown_color_item"}));
}

// Pass 1 walks no line of a section it has no handler for, unless the line
// can bring in a header or directive or report a fault; these each can.
TEST(Capacity, ReferencesThatPassOneCannotPassOver) {
  const std::string name21(21, 'n');
  const struct {
    std::string config;
    V diagnostics;
  } cases[] = {
      {"*COLOR\nframe='" + name21 + "'\n", {"zel.cfg:2:name_too_long", "zel.cfg:2:name_too_long"}},
      {"*COLOR\nframe='" + name21 + "\n",
       {"zel.cfg:2:name_too_long", "zel.cfg:2:name_too_long"}},  // the name ends with the line
      // The last byte a quote: the empty name's value follows the line.
      {"#string,=" + std::string(199, '1') + "\n*COLOR\nframe=" + std::string(93, '2') + "'\n",
       {"zel.cfg:3:substituted_line_too_long", "zel.cfg:3:substituted_line_too_long"}},
      {"#string,v=" + std::string(150, '1') + "\n*COLOR\nframe='v'+'v'\n",
       {"zel.cfg:3:substituted_line_too_long", "zel.cfg:3:substituted_line_too_long"}},
      // A value that brings in a header: pass 1 defines the label behind it.
      {"#string,h=*MACRO\n*COLOR\n'h'\n>start\njump,lab\n>lab\nbeep\n", {}},
      {"#string,h=*MACRO\n*COLOR\nframe=1 : 'h'\n>start\njump,lab\n>lab\nbeep\n", {}},
      // The same in a body: its call is passed over only when none of its
      // lines can do either.
      {"#def,m\n    frame='" + name21 + "'\n#enddef\n*COLOR\n%m\n",
       {"zel.cfg:2:name_too_long", "zel.cfg:2:name_too_long"}},
      {"#string,v=" + std::string(150, '1') + "\n#def,m\nframe='v'+'v'\n#enddef\n*COLOR\n%m\n",
       {"zel.cfg:3:substituted_line_too_long", "zel.cfg:3:substituted_line_too_long"}},
      {"#def,m\n*MACRO\n#enddef\n*COLOR\n%m\n>start\njump,lab\n>lab\nbeep\n", {}},
      {"#string,h=*MACRO\n#def,m\nframe=1\n  'h'\n#enddef\n*COLOR\n%m\n>start\njump,lab\n>lab\nbeep\n", {}},
      {"#string,v=1\n#def,m\nframe='v':*MACRO\n#enddef\n*COLOR\n%m\n>start\njump,lab\n>lab\nbeep\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config.substr(0, 40));
    EXPECT_EQ(compile(c.config).diagnostics(), c.diagnostics);
  }
}

// Not text at all: the run ends normally and writes the default image where
// no line was delivered.
TEST(BadInput, FilesThatAreNotText) {
  std::string random(1 << 20, '\0');
  uint32_t x = 12345;
  for (char& c : random) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 24);
  }
  const struct {
    const char* what;
    std::string config;
    std::vector<int> statuses;
  } cases[] = {
      {"random bytes", random, {0, 1, 4}},
      {"10 MB without a line feed", std::string(10 << 20, 'a'), {0}},
      {"only Ctrl-Z", std::string(1000, '\x1a'), {0}},
      {"only zero bytes", std::string(1 << 20, '\0'), {0}},
      {"zero bytes in lines", std::string(100000, '\0') + std::string("\n*COLOR\n\0x\n", 12), {0}},
      {"only line feeds", std::string(1 << 20, '\n'), {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::Result r = compile(c.config);
    EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), r.status), c.statuses.end()) << r.status;
    if (r.status == 0) {
      EXPECT_EQ(r.image.size(), 14948u);
    }
  }
}

}  // namespace
}  // namespace zel
