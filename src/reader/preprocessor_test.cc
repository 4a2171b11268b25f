// SPDX-License-Identifier: MIT
// #def macros and #string variables, through both passes of the reader.
#include <gtest/gtest.h>

#include "reader_recording.h"
#include "test_support.h"

namespace zel {
namespace {

using test::record;
using test::Recording;
using V = std::vector<std::string>;

const std::string kVariables = "#string,a=AAA\n#string,b=\"B B\"\n#string,c= x y \n";

TEST(Strings, ReferencesAreSubstitutedBeforeTheSplit) {
  const struct {
    std::string line, statement;
  } cases[] = {
      {"k='a'", "k=AAA"},        {"k='a'z", "k=AAAz"},      {"k='zz'z", "k=z"},
      {"k='a'+'b'", "k=AAA+B B"}, {"k='c'", "k=xy"},         {"k=\"'c'\"", "k= x y "},
      {"k='a''b'", "k=AAA'b"},   {"k=\\'a'", "k=\\'a"},     {"k=\"it's\"", "k=it"},
      {"k='a;b'", "k="},         {"k='a';x", "k=AAA"},      {"k='a", "k=AAA"},
      {"k='a'\\'b'", "k=AAA\\'b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Recording r = record(kVariables + c.line + "\n");
    ASSERT_EQ(r.of_pass(2).size(), 1u);
    EXPECT_EQ(r.copies.back(), c.statement);
  }
}

TEST(Strings, NamesOfVariables) {
  const struct {
    std::string definitions, line, statement;
  } cases[] = {
      {"#string,v=hello", "k='v'", "k=hello"},
      {"#string, v = hello", "k='v'", "k=hello"},
      {"#string,\tv\t=hello", "k='v'", "k=hello"},
      {"#string, v = hello", "k=\"'v'\"", "k= hello"},
      {"#string,\"my name\"=x", "k='my name'", "k=x"},
      {"#string,=x", "k=''", "k=x"},
      {"#string,n=os\n#string,'n'=dos", "k='os'", "k=dos"},
      {"#string,p=C:x=1", "k='p'", "k=C"},
      {"#string,p=\"C:x\"", "k='p'", "k=C:x"},
      {"#string,v=1\n#string,v=2", "k='v'", "k=2"},
      {"#string," + std::string(20, 'n') + "=x", "k='" + std::string(20, 'n') + "'", "k=x"},  // 20 bytes: fine
      // A comment behind a reference does not count toward the line's length.
      {"#string,v=" + std::string(199, 'v'), "k='v'" + std::string(50, 'x') + ";" + std::string(100, 'c'),
       "k=" + std::string(199, 'v') + std::string(50, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.definitions);
    Recording r = record(c.definitions + "\n" + c.line + "\n");
    EXPECT_EQ(r.copies.back(), c.statement);
    EXPECT_TRUE(r.diagnostics().empty()) << r.output;
  }
}

TEST(Strings, PassOneSeesTheValueOfItsMomentPassTwoTheLast) {
  Recording r = record("k='v'\n#string,v=1\nk='v'\n#string,v=2\nk='v'\n");
  EXPECT_EQ(r.of_pass(1), (V{"0 k= @zel.cfg:1", "0 k=1 @zel.cfg:3", "0 k=2 @zel.cfg:5"}));
  EXPECT_EQ(r.of_pass(2), (V{"0 k=2 @zel.cfg:1", "0 k=2 @zel.cfg:3", "0 k=2 @zel.cfg:5"}));
  // A shorter value written over a longer one leaves nothing of it.
  Recording shorter = record("#string,v=12345\nk='v'\n#string,v=6\nk='v'\n");
  EXPECT_EQ(shorter.of_pass(1), (V{"0 k=12345 @zel.cfg:2", "0 k=6 @zel.cfg:4"}));
  EXPECT_EQ(shorter.of_pass(2), (V{"0 k=6 @zel.cfg:2", "0 k=6 @zel.cfg:4"}));
  // A longer one takes no byte of the value defined behind the first.
  Recording longer = record("#string,v=1\n#string,w=2\n#string,v=345\nk='v'+'w'\n");
  EXPECT_EQ(longer.of_pass(2), V{"0 k=345+2 @zel.cfg:4"});
}

TEST(Strings, ValuesOutliveTheDefinitionsOfOthers) {
  // Every name defined, then each redefined longer (up to the limit),
  // shorter, and longer again, with others defined between: each reference
  // gives its name's last value, in both passes.
  std::string config;
  auto value = [](int name, size_t size) { return std::string(size, static_cast<char>('a' + name % 26)); };
  const size_t sizes[] = {1, 199, 3, 199, 0};
  for (int round = 0; round < 5; ++round)
    for (int name = 0; name < 500; name += 1 + round)
      config += "#string,v" + std::to_string(name) + "=" + value(name, sizes[round] + name % 7 * (round % 2 == 0)) + "\n";
  for (int name = 0; name < 500; ++name) config += "k" + std::to_string(name) + "='v" + std::to_string(name) + "'\n";
  Recording r = record(config);
  EXPECT_TRUE(r.diagnostics().empty()) << r.output;
  V expected;
  for (int name = 0; name < 500; ++name) {
    size_t last = 0;
    for (int round = 0; round < 5; ++round)
      if (name % (1 + round) == 0) last = sizes[round] + name % 7 * (round % 2 == 0);
    expected.push_back("k" + std::to_string(name) + "=" + value(name, last));
  }
  V copies(r.copies.end() - static_cast<long>(expected.size()), r.copies.end());
  EXPECT_EQ(copies, expected);
  EXPECT_EQ(r.of_pass(1), r.of_pass(2));
}

TEST(Strings, FaultsAndCapacities) {
  std::string name21(21, 'n');
  std::string many;
  for (int i = 0; i < 500; ++i) many += "#string,v" + std::to_string(i) + "=x\n";
  const struct {
    std::string config;
    V diagnostics;
  } cases[] = {
      {"#string\n", {"zel.cfg:1:bad_directive"}},
      {"#string,novalue\n", {"zel.cfg:1:bad_directive"}},
      {"k='" + name21 + "'\n", {"zel.cfg:1:name_too_long", "zel.cfg:1:name_too_long"}},
      {many + "#string,v0=y\n", {}},  // a redefinition needs no new slot
      {many + "#string,extra=y\n", {"zel.cfg:501:too_many_strings"}},
      {"#string,v=" + std::string(199, 'x') + "\n", {}},
      {"#string,v=" + std::string(200, 'x') + "\n", {"zel.cfg:1:string_value_too_long"}},
      {"#string,v=" + std::string(150, 'x') + "\nk='v'+'v'\n",
       {"zel.cfg:2:substituted_line_too_long", "zel.cfg:2:substituted_line_too_long"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config.substr(0, 40));
    EXPECT_EQ(record(c.config).diagnostics(), c.diagnostics);
  }
  Recording cut = record("#string,v=" + std::string(150, 'x') + "\nk='v'+'v'\n");
  EXPECT_EQ(cut.copies.back().size(), 256u);
  // The last name's value, of the longest size.
  Recording last = record(many + "#string,v499=" + std::string(199, 'y') + "\nk='v499'\n");
  EXPECT_EQ(last.copies.back(), "k=" + std::string(199, 'y'));
}

TEST(Macros, BodiesReplayInTheCallingSection) {
  Recording r = record("#def,m\n a=1:b=2\n\n c='v'\n#enddef\n*OTHER\n%m\nafter=1\n#string,v=V\n");
  EXPECT_EQ(r.of_pass(1), (V{"1 a=1 @zel.cfg:2", "1 b=2 @zel.cfg:2", "1 c= @zel.cfg:4",
                             "1 after=1 @zel.cfg:8"}));
  EXPECT_EQ(r.of_pass(2), (V{"1 a=1 @zel.cfg:2", "1 b=2 @zel.cfg:2", "1 c=V @zel.cfg:4",
                             "1 after=1 @zel.cfg:8"}));
}

TEST(Macros, DiagnosticsNameTheDefiningFileAndLine) {
  Recording r = record({{"zel.cfg", "#include,defs.cfg\n%m\n#bad\n"},
                        {"defs.cfg", "\n#def,m\none=1\ntwo=2\n#bad\n#enddef\n"}});
  EXPECT_EQ(r.diagnostics(), (V{"defs.cfg:5:bad_directive", "zel.cfg:3:bad_directive", "defs.cfg:5:bad_directive",
                                "zel.cfg:3:bad_directive"}));
  // Bodies of several files, one behind the other and back: each names its own.
  Recording several = record({{"zel.cfg", "#def,a\n#bad\n#enddef\n#include,defs.cfg\n#def,c\n#bad\n#enddef\n%a\n%b\n%c\n"},
                              {"defs.cfg", "#def,b\n\n#bad\n#enddef\n"}});
  EXPECT_EQ(several.diagnostics(),
            (V{"zel.cfg:2:bad_directive", "defs.cfg:3:bad_directive", "zel.cfg:6:bad_directive",
               "zel.cfg:2:bad_directive", "defs.cfg:3:bad_directive", "zel.cfg:6:bad_directive"}));
}

TEST(Macros, EndLines) {
  const struct {
    std::string end_line;
    bool ends;
  } cases[] = {
      {"#enddef", true},        {"   #enddef", true},      {"xyz#enddef", true},
      {"#ENDDEF", false},       {"#enddef ", false},       {"#enddef ; c", false},
      {"enddef", false},        {"#x#enddef", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end_line);
    Recording r = record("#def,m\nin=1\n" + c.end_line + "\nout=1\n#enddef\n%m\n");
    V got = r.of_pass(2);
    ASSERT_GE(got.size(), 2u);
    if (c.ends) {
      EXPECT_EQ(got, (V{"0 out=1 @zel.cfg:4", "0 in=1 @zel.cfg:2"}));
    } else {
      // The body runs on to the second end line.
      EXPECT_EQ(got.front(), "0 in=1 @zel.cfg:2");
      EXPECT_EQ(got.back(), "0 out=1 @zel.cfg:4");
    }
  }
}

TEST(Macros, CallsThatFail) {
  const struct {
    std::string config;
    V diagnostics;
  } cases[] = {
      {"#def,m\n#enddef\n%m \n", {"zel.cfg:3:undefined_def"}},
      {"#def,m\n#enddef\n%m;c\n", {"zel.cfg:3:undefined_def"}},
      {"%m\n#def,m\n#enddef\n", {"zel.cfg:1:undefined_def"}},
      {"%" + std::string(21, 'm') + "\n", {"zel.cfg:1:name_too_long", "zel.cfg:1:undefined_def"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    Recording r = record(c.config);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.diagnostics(), c.diagnostics);
    EXPECT_EQ(r.output.find("[ Path 2 ]"), std::string::npos);  // pass 2 never starts
  }
}

TEST(Macros, IndentedCallsEmptyBodiesAndDuplicates) {
  Recording r = record("#def,e\n\n#enddef\n#def,a\nfirst=1\n#enddef\n#def,a\nsecond=1\n#enddef\n"
                       " \t%a\n%e\nlast=1\n");
  EXPECT_EQ(r.of_pass(2), (V{"0 first=1 @zel.cfg:5", "0 last=1 @zel.cfg:12"}));
  EXPECT_EQ(r.diagnostics(), V{"zel.cfg:7:duplicate_def"});  // once, in pass 1
}

TEST(Macros, BodyLinesAreNotCallsAndLinesStayInStep) {
  Recording r = record("#def,b\n%a\n#enddef\n#def\nskipped=1\n#enddef\nn=1\n%b\n");
  EXPECT_EQ(r.of_pass(2), (V{"0 n=1 @zel.cfg:7", "0 %a @zel.cfg:2"}));
  EXPECT_EQ(r.diagnostics(), (V{"zel.cfg:4:bad_directive", "zel.cfg:4:bad_directive"}));
}

TEST(Macros, VariablesTakeTheirValueAtEachCall) {
  Recording r = record("#def,m\nk='v'\n#enddef\n#string,v=1\n%m\n#string,v=2\n%m\n");
  EXPECT_EQ(r.of_pass(1), (V{"0 k=1 @zel.cfg:2", "0 k=2 @zel.cfg:2"}));
  EXPECT_EQ(r.of_pass(2), (V{"0 k=2 @zel.cfg:2", "0 k=2 @zel.cfg:2"}));
}

TEST(Macros, DirectivesInsideABody) {
  Recording r = record({{"zel.cfg",
                         "#def,m\n#if,a,b\nno=1\n#else\nyes=1\n#endif\n#include,sub.cfg\nlast=1\n"
                         "#def,x\n#enddef\n%m\nafter=1\n"},
                        {"sub.cfg", "sub=1\n"}});
  EXPECT_EQ(r.of_pass(2), (V{"0 yes=1 @zel.cfg:5", "0 sub=1 @sub.cfg:1", "0 last=1 @zel.cfg:8",
                             "0 after=1 @zel.cfg:12"}));
  // #def in the body defines nothing; its #enddef line ended the body of m.
  EXPECT_EQ(r.diagnostics(), (V{"zel.cfg:9:bad_directive", "zel.cfg:9:bad_directive"}));
}

TEST(Strings, TheRestOfALineOutlivesTheLinesADirectiveReads) {
  // The #if skips and the #def reads more than the read buffer holds; the
  // #string behind them on their line is read as written all the same.
  std::string filler;
  while (filler.size() < 40000) filler += "skipped=1:" + std::string(60, 'x') + "\n";
  for (const std::string& config : {"#if,a,b:#string,v=kept\n" + filler + "#endif\n",
                                   "#def,m:#string,v=kept\n" + filler + "#enddef\n",
                                   // Two such directives on one line.
                                   "#if,a,b:#if,c,d:#string,v=kept\n" + filler + "#endif\n" + filler + "#endif\n"}) {
    SCOPED_TRACE(config.substr(0, 30));
    Recording r = record(config + "k='v'\n");
    EXPECT_EQ(r.copies.back(), "k=kept");
  }
}

TEST(Preprocessor, PassTwoServesWhatADefinitionsLineHoldsBehindIt) {
  // Pass 2 does nothing with a #string or a #def it has defined, but what
  // follows it on its line is handled in both passes alike.
  const struct {
    std::string config;
    V statements;
  } cases[] = {
      {"#string,v=1:k=2\n", {"0 k=2 @zel.cfg:1"}},
      {"#string,v=\"1:2\":k=2\n", {"0 k=2 @zel.cfg:1"}},
      {"#string,v=1;:k=2\nk=3\n", {"0 k=3 @zel.cfg:2"}},
      {"#def,m:k=2\nx=1\n#enddef\n", {"0 k=2 @zel.cfg:3"}},
      {"#def,m\nx=1\n#enddef\nk=2\n", {"0 k=2 @zel.cfg:4"}},
      {"#def,m\n#enddef\n#def,n:k=2\n#enddef\nk=3\n", {"0 k=2 @zel.cfg:4", "0 k=3 @zel.cfg:5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    Recording r = record(c.config);
    EXPECT_EQ(r.of_pass(1), c.statements);
    EXPECT_EQ(r.of_pass(2), c.statements);
  }
}

TEST(Strings, ALineOfOneDefinitionDefinesAsTheGeneralWalkDoes) {
  // A #string line without a reference or a ':' is defined before its walk
  // (see LineSource); written "#STRING" it takes the general walk, whose
  // statement the directive reads. Both define the same value, report the
  // same faults and serve the same statements.
  const std::string arguments[] = {
      "v=1",          "v=",           "v",          " v = 1 ",     "\"v\"=1",     "v=\"a b\"",
      "v=1 ;comment", "v=1\t",        "v=\\x",      "v=a=b",       "v=1,2",        "v=*COLOR",
      "v=#x",         "v=a;b'c:d",    "v=\"a;b\"",   "\tv\t=\t1\t", "=1",           "v=" + std::string(199, 'x'),
      "v=" + std::string(200, 'x'),   std::string(21, 'n') + "=1", "v=" + std::string(70, 'y') + " z",
      // What a ';' cuts off is no part of the value (here: not too long).
      "v=1 ;" + std::string(199, 'c'), "v=a\\;b", "v=1\\",
  };
  for (const std::string& argument : arguments) {
    SCOPED_TRACE(argument);
    const std::string use = "\n*TREEDIR\nC='v'\nD='" + std::string(21, 'n') + "'\n";
    Recording here = record("#string," + argument + use);
    Recording walked = record("#STRING," + argument + use);
    EXPECT_EQ(here.of_pass(1), walked.of_pass(1));
    EXPECT_EQ(here.of_pass(2), walked.of_pass(2));
    EXPECT_EQ(here.copies, walked.copies);
    EXPECT_EQ(here.diagnostics(), walked.diagnostics());
    EXPECT_EQ(here.status, walked.status);
  }
}

TEST(Macros, NamesOfTwentyBytesAndSkipsThatRunOffTheBody) {
  Recording twenty = record("#def," + std::string(20, 'm') + "\nx=1\n#enddef\n%" + std::string(20, 'm') + "\n");
  EXPECT_TRUE(twenty.diagnostics().empty()) << twenty.output;
  EXPECT_EQ(twenty.of_pass(2), V{"0 x=1 @zel.cfg:2"});

  // An #if or #else in a body skips no further than the body's end.
  for (const char* skip : {"#if,a,b", "#else"}) {
    SCOPED_TRACE(skip);
    Recording r = record(std::string("#def,m\n") + skip + "\nin=1\n#enddef\n%m\nafter=1\n");
    EXPECT_EQ(r.of_pass(2), V{"0 after=1 @zel.cfg:6"});
  }
}

TEST(Macros, Capacities) {
  std::string many;
  for (int i = 0; i < 2048; ++i) many += "#def,m" + std::to_string(i) + "\n#enddef\n";
  Recording full = record(many + "#def,extra\nx=1\n#enddef\ny=1\n");
  EXPECT_EQ(full.diagnostics(), V{"zel.cfg:4097:too_many_defs"});
  EXPECT_EQ(full.of_pass(2), V{"0 y=1 @zel.cfg:4100"});

  std::string body;
  for (int i = 0; i < 200; ++i) body += "k=" + std::string(97, 'x') + "\n";
  Recording big = record("#def,m\n" + body + "#enddef\nafter=1\n%m\n");
  EXPECT_EQ(big.diagnostics(), V{"zel.cfg:1:def_body_too_long"});
  EXPECT_EQ(big.of_pass(2).size(), 1u + 160u);  // the lines that fit in 16384 bytes

  // Empty lines are not stored, and take no room.
  std::string spaced;
  for (int i = 0; i < 160; ++i) spaced += "k=" + std::string(97, 'x') + "\n\n\n";
  Recording fits = record("#def,m\n" + spaced + "#enddef\n%m\n");
  EXPECT_TRUE(fits.diagnostics().empty());
  EXPECT_EQ(fits.of_pass(2).size(), 160u);
}

}  // namespace
}  // namespace zel
