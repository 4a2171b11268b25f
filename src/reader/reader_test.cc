// SPDX-License-Identifier: MIT
#include "reader/reader.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "reader_recording.h"
#include "test_support.h"

namespace zel {
namespace {

using test::record;
using test::Recording;
using V = std::vector<std::string>;

TEST(Pass, PhysicalLinesAndTheirNumbers) {
  std::string long256 = "k=" + std::string(254, 'x');
  std::string long300 = "k=" + std::string(298, 'y');
  Recording r = record("a=1\n\n; c\n" + long256 + "\n" + long300 + "\nb=2\nlast=no-line-feed");
  EXPECT_EQ(r.of_pass(2), (V{"0 a=1 @zel.cfg:1", "0 " + long256 + " @zel.cfg:4",
                             "0 " + long300.substr(0, 256) + " @zel.cfg:5", "0 b=2 @zel.cfg:6"}));
}

TEST(Pass, TextModeDropsCarriageReturnsAndEndsAtCtrlZ) {
  const struct {
    std::string file;
    V statements;
  } cases[] = {
      {"a=1\nb=2\x1a\nc=3\n", {"0 a=1 @zel.cfg:1"}},
      {"a=1\r\nb\r=2\r\n\r\nc=3\r\n", {"0 a=1 @zel.cfg:1", "0 b=2 @zel.cfg:2", "0 c=3 @zel.cfg:4"}},
      // A zero byte ends a line's text: also where the line goes on past the
      // 16 KiB the reader reads at once, and holds another zero there.
      {"a=1" + std::string(1, '\0') + std::string(16384, 'x') + "yy" + std::string(1, '\0') + "zz\nb=2\n",
       {"0 a=1 @zel.cfg:1", "0 b=2 @zel.cfg:2"}},
      // A line across the 16 KiB read boundary is whole.
      {";" + std::string(16298, 'x') + "\nk=" + std::string(200, 'y') + "\n", {"0 k=" + std::string(200, 'y') + " @zel.cfg:2"}},
  };
  for (const auto& c : cases) {
    Recording r = record(c.file);
    EXPECT_EQ(r.of_pass(2), c.statements);
  }
}

// Lines of every length from 2 to 257 bytes one behind the other: their ends
// fall on every place of the blocks of 64 the reader indexes, and across
// the 16 KiB it reads at once, and a blank line sits at every such place too.
TEST(Pass, LinesOfEveryLengthAndPlace) {
  std::string file;
  V statements;
  int32_t line = 0;
  for (size_t n = 2; n <= 257; ++n) {
    const std::string text = "k=" + std::string(n - 2, static_cast<char>('a' + n % 26));
    file += text + "\n\n";
    line += 2;
    statements.push_back("0 " + text.substr(0, 256) + " @zel.cfg:" + std::to_string(line - 1));
  }
  Recording r = record(file);
  EXPECT_EQ(r.of_pass(2), statements);
  EXPECT_EQ(r.of_pass(1), statements);
}

TEST(Pass, BothPassesSeeTheSameStatements) {
  Recording r = record("a=1:b=2\n");
  EXPECT_EQ(r.of_pass(1), (V{"0 a=1 @zel.cfg:1", "0 b=2 @zel.cfg:1"}));
  EXPECT_EQ(r.of_pass(2), r.of_pass(1));
}

TEST(Pass, SectionHeaders) {
  Recording r = record(
      "x=0\n*color\na=1\n* OTHER\nb=2\n*Macro=ignored\nc\n*execname\n*MENU\n*funckey\n*TREEDIR\nd\n"
      "*COLORS\ne\n*COLOR,1\n*COLOUR\n*menu\nf\n");
  EXPECT_EQ(r.of_pass(2), (V{"0 x=0 @zel.cfg:1", "0 a=1 @zel.cfg:3", "1 b=2 @zel.cfg:5",
                             "2 c @zel.cfg:7", "6 d @zel.cfg:12", "4 f @zel.cfg:18"}));
  // Error 4 in each pass; the statements behind a bad header reach no handler.
  EXPECT_EQ(r.diagnostics(),
            (V{"zel.cfg:13:unknown_section", "zel.cfg:15:unknown_section", "zel.cfg:16:unknown_section",
               "zel.cfg:13:unknown_section", "zel.cfg:15:unknown_section", "zel.cfg:16:unknown_section"}));
  // A header that shares its line behind one that stands alone; the
  // statements behind an #include go to the file it reads, whose last header
  // holds behind it.
  Recording shared = record({{"zel.cfg", "*MENU\nx:*other:a\n#include,sub.cfg:*FUNCKEY:b\nc\n%m\n*execname:d\n"},
                             {"sub.cfg", "#def,m\n*TREEDIR\n#enddef\n*macro\n"}});
  EXPECT_EQ(shared.of_pass(2),
            (V{"4 x @zel.cfg:2", "1 a @zel.cfg:2", "5 b @sub.cfg:0", "2 c @zel.cfg:4", "3 d @zel.cfg:6"}));
  EXPECT_TRUE(shared.diagnostics().empty());
}

// A header or directive word is known by every letter behind its first
// byte, in either case.
TEST(Pass, HeadersAndDirectivesAreKnownByEveryLetter) {
  const auto variants = [](std::string_view name, auto check) {
    for (size_t k = 1; k < name.size(); ++k) {
      std::string other(name);
      other[k] = other[k] == 'Q' || other[k] == 'q' ? 'x' : 'q';
      check(other, false);
      std::string flipped(name);
      flipped[k] = static_cast<char>(flipped[k] ^ 0x20);
      check(flipped, true);
    }
  };
  for (std::string_view name : kSectionNames)
    variants(name, [](const std::string& header, bool known) {
      SCOPED_TRACE(header);
      EXPECT_EQ(record(header + "\n").diagnostics(),
                known ? V{} : (V{"zel.cfg:1:unknown_section", "zel.cfg:1:unknown_section"}));
    });
  for (std::string_view name : kDirectiveNames)
    variants(name, [](const std::string& directive, bool known) {
      SCOPED_TRACE(directive);
      // A known directive says something else of the argument (or nothing).
      const V unknown = {"zel.cfg:1:bad_directive", "zel.cfg:1:bad_directive"};
      if (known)
        EXPECT_NE(record(directive + ",x=1\n").diagnostics(), unknown);
      else
        EXPECT_EQ(record(directive + ",x=1\n").diagnostics(), unknown);
    });
}

TEST(Pass, KeyPartValuePartAndStatementCopy) {
  Recording r = record("k=v=w\n=abc\nk\nk=\n");
  EXPECT_EQ(r.of_pass(2), (V{"0 k=v=w @zel.cfg:1", "0 k @zel.cfg:3", "0 k= @zel.cfg:4"}));
  EXPECT_EQ(r.copies[0], "k=v=w");
}

TEST(Pass, UnknownDirectivesReportErrorTenInEachPass) {
  Recording r = record("#include sub.cfg\n#foo\n#endif,anything\n#include\n");
  EXPECT_EQ(r.diagnostics(), (V{"zel.cfg:1:bad_directive", "zel.cfg:2:bad_directive", "zel.cfg:4:bad_directive",
                                "zel.cfg:1:bad_directive", "zel.cfg:2:bad_directive", "zel.cfg:4:bad_directive"}));
}

TEST(Pass, IncludeKeepsNamesNumbersAndTheSection) {
  Recording r = record({{"zel.cfg", "a=1\n#INCLUDE,sub.cfg:x=1\nb=2\n"},
                        {"sub.cfg", "s=1\n*MENU\n#foo\n"}});
  EXPECT_EQ(r.of_pass(2), (V{"0 a=1 @zel.cfg:1", "0 x=1 @sub.cfg:0", "0 s=1 @sub.cfg:1",
                             "4 b=2 @zel.cfg:3"}));
  EXPECT_EQ(r.diagnostics(), (V{"sub.cfg:3:bad_directive", "sub.cfg:3:bad_directive"}));
}

TEST(Pass, MissingFileStopsWithStatusFour) {
  Recording top = record(std::map<std::string, std::string>{});
  EXPECT_EQ(top.status, 4);
  EXPECT_EQ(test::utf8(top.output), "ファイルが見つかりません[zel.cfg]\n");

  Recording inner = record("#include,nothere.cfg\n");
  EXPECT_EQ(inner.status, 4);
}

TEST(Pass, SelfInclusionEndsWithErrorThirtyThree) {
  Recording r = record("#include,zel.cfg\n");
  V expected(2, "zel.cfg:1:includes_too_deep");
  EXPECT_EQ(r.diagnostics(), expected);
  EXPECT_EQ(r.status, 0);
}

TEST(Pass, IncludesNestSixteenDeep) {
  std::map<std::string, std::string> files;
  for (int i = 1; i <= 16; ++i) {
    std::string name = i == 1 ? "zel.cfg" : "f" + std::to_string(i);
    files[name] = "#include,f" + std::to_string(i + 1) + "\nin" + std::to_string(i) + "=1\n";
  }
  files["f17"] = "deepest=1\n";
  Recording r = record(files);
  EXPECT_EQ(r.diagnostics(), (V{"f16:1:includes_too_deep", "f16:1:includes_too_deep"}));
  EXPECT_EQ(r.of_pass(2).front(), "0 in16=1 @f16:2");
  EXPECT_EQ(r.of_pass(2).size(), 16u);
}

TEST(Pass, FilesThatIncludeEachOtherManyTimesAreCut) {
  // Each level reads the next four times: 4^15 files without a bound.
  const std::string config = "#include,zel.cfg\n#include,zel.cfg\n#include,zel.cfg\n#include,zel.cfg\n";
  constexpr uint64_t kBudget = 16384;
  Recording r = record({{"zel.cfg", config}}, kBudget);
  V d = r.diagnostics();
  ASSERT_FALSE(d.empty());
  auto budget = [](const std::string& x) { return x.ends_with(":too_many_includes"); };
  EXPECT_NE(std::find_if(d.begin(), d.end(), budget), d.end());
  // Files are opened only while the pass has read less than the budget, and
  // each of them has four include lines.
  EXPECT_LE(d.size(), 2u * 4 * (kBudget / config.size() + kIncludeDepth));
}

TEST(Pass, TheReadBudgetIsExact) {
  // The budget counts every byte read and a page for each open; an #include
  // reports error 39 once the pass has spent that many.
  const std::string config = "#include,sub.cfg\n";
  const std::map<std::string, std::string> files = {{"zel.cfg", config}, {"sub.cfg", "s=1\n"}};
  Recording spent = record(files, config.size() + kOpenCost);
  EXPECT_EQ(spent.diagnostics(), (V{"zel.cfg:1:too_many_includes", "zel.cfg:1:too_many_includes"}));
  Recording left = record(files, config.size() + kOpenCost + 1);
  EXPECT_TRUE(left.diagnostics().empty());
  EXPECT_EQ(left.of_pass(2), V{"0 s=1 @sub.cfg:1"});
}

TEST(Pass, OpensAndReplayedBodiesCountAgainstTheBudget) {
  // Six files that each include the next 16 times, down to an empty one;
  // and a body that includes the configuration, called twice at every
  // level. Unbounded, each is millions of opens.
  std::map<std::string, std::string> chain = {{"zel.cfg", "#include,f1.cfg\n"}, {"f7.cfg", ""}};
  for (int i = 1; i <= 6; ++i)
    for (int n = 0; n < 16; ++n) chain["f" + std::to_string(i) + ".cfg"] += "#include,f" + std::to_string(i + 1) + ".cfg\n";
  const std::map<std::string, std::string> body = {
      {"zel.cfg", "#def,again\n#include,zel.cfg\n#enddef\n*MACRO\n>a=[nokey]\nbeep\n%again\n%again\n"}};
  for (const auto& files : {chain, body}) {
    Recording r = record(files);
    EXPECT_LE(r.opens, 2 * (kReadBudget / kOpenCost + 1));
    V d = r.diagnostics();
    EXPECT_NE(std::find_if(d.begin(), d.end(), [](const std::string& x) { return x.ends_with(":too_many_includes"); }),
              d.end());
  }
}

TEST(Pass, NothingReachesAHandlerUnderAnUnknownHeader) {
  Recording r = record("*NOPE\nkey=#x\n#bad\nk=1\n*MENU\nm=1\n");
  EXPECT_EQ(r.of_pass(2), V{"4 m=1 @zel.cfg:6"});
  EXPECT_EQ(r.diagnostics(), (V{"zel.cfg:1:unknown_section", "zel.cfg:3:bad_directive", "zel.cfg:1:unknown_section",
                                "zel.cfg:3:bad_directive"}));
}

TEST(Pass, ManyIncludesOfSmallFilesAreNoFault) {
  // 300 includes of one file, and 16 x 16 includes three levels deep.
  std::string many, top, middle, leaf = "*COLOR\nframe=1\n";
  for (int i = 0; i < 300; ++i) many += "#include,leaf.cfg\n";
  for (int i = 0; i < 16; ++i) {
    top += "#include,middle.cfg\n";
    middle += "#include,leaf.cfg\n";
  }
  for (const auto& files : {std::map<std::string, std::string>{{"zel.cfg", many}, {"leaf.cfg", leaf}},
                            std::map<std::string, std::string>{{"zel.cfg", "#include,top.cfg\n"},
                                                               {"top.cfg", top},
                                                               {"middle.cfg", middle},
                                                               {"leaf.cfg", leaf}}}) {
    Recording r = record(files);
    EXPECT_TRUE(r.diagnostics().empty()) << testing::PrintToString(r.diagnostics());
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Pass, IfComparesItsTwoTexts) {
  const struct {
    std::string if_line;
    bool taken;
  } cases[] = {
      {"#if,dos,dos", true}, {"#if,dos,DOS", false}, {"#if,,", true},
      {"#if, a b ,ab", true}, {"#if,x,y,z", false}, {"#if,x,x,z", false},
      {"#if,y,z", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.if_line);
    Recording r = record(c.if_line + "\nin=1\n#endif\nout=1\n");
    V expected = c.taken ? V{"0 in=1 @zel.cfg:2", "0 out=1 @zel.cfg:4"} : V{"0 out=1 @zel.cfg:4"};
    EXPECT_EQ(r.of_pass(2), expected);
  }
}

TEST(Pass, MalformedIfIsTakenWithErrorTwentyTwo) {
  Recording r = record("#if,abc\nin=1\n#if\nin=2\n");
  EXPECT_EQ(r.of_pass(2), (V{"0 in=1 @zel.cfg:2", "0 in=2 @zel.cfg:4"}));
  EXPECT_EQ(r.diagnostics(), (V{"zel.cfg:1:bad_if", "zel.cfg:3:bad_if", "zel.cfg:1:bad_if", "zel.cfg:3:bad_if"}));
}

TEST(Pass, SkippedBlocksNestAndCountTheirLines) {
  Recording r = record(
      "#if,a,b:x=1\n"   // 1: skipped up to the #else; x=1 comes behind it
      "  #if,c,c\n"     // 2
      "#else\n"         // 3: inner, skipped
      "#ENDIF\n"        // 4: letter case counts in a skip
      "#endif ; end\n"  // 5: closes the inner #if
      "no=1\n"          // 6
      "#else\n"         // 7: ends the skip
      "yes=1\n"         // 8
      "#else\n"         // 9: skips to the #endif
      "#if,q,r\n"       // 10
      "#else\n"         // 11: inner, no error
      "#endif\n"        // 12
      "#else\n"         // 13: error 23, with the line of the #else at 9
      "no=2\n"          // 14
      "#endif\n"        // 15
      "after=1\n");     // 16
  EXPECT_EQ(r.of_pass(2), (V{"0 x=1 @zel.cfg:7", "0 yes=1 @zel.cfg:8", "0 after=1 @zel.cfg:16"}));
  EXPECT_EQ(r.diagnostics(), (V{"zel.cfg:9:misplaced_else", "zel.cfg:9:misplaced_else"}));
}

TEST(Pass, ElseWithoutIfAndEndifWithoutIf) {
  Recording r = record("#endif\na=1\n#else\nb=1\n#endif\nc=1\n#if,a,b\nd=1\n");
  EXPECT_EQ(r.of_pass(2), (V{"0 a=1 @zel.cfg:2", "0 c=1 @zel.cfg:6"}));
  EXPECT_TRUE(r.diagnostics().empty());
}

}  // namespace
}  // namespace zel
