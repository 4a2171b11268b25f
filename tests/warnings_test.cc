// SPDX-License-Identifier: MIT
// Warnings: each a row of configuration, the warnings it gives, and the
// proof that they change nothing: the same tables and the same errors as a
// compile with warnings off.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/diagnostics.h"
#include "compile/compile.h"
#include "image/image.h"
#include "base/files.h"
#include "compile_fixture.h"
#include "test_support.h"

namespace zel {
namespace {

using test::Findings;

Findings compile(const std::map<std::string, std::string>& files, const WarningSettings& settings) {
  return test::findings_of(files, settings);
}

TEST(Warnings, EachDroppedInputIsNamedAndChangesNothing) {
  struct Row {
    std::string config;
    std::vector<std::string> warnings;
  };
  const std::string long_line = "*TREEDIR\nC=" + std::string(300, 'x') + "\n";
  const Row rows[] = {
      // The preprocessor.
      {"#if,a,b\n*TREEDIR\nC=x\n", {"zel.cfg:1:W-unclosed-if:"}},
      {"#if,a,a\n*TREEDIR\nC=x\n", {"zel.cfg:1:W-unclosed-if:"}},
      {"#if,a,a\n#else\n*TREEDIR\nC=x\n", {"zel.cfg:1:W-unclosed-if:"}},
      {"#if,a,a\n#if,b,c\n#endif\n#endif\n", {}},
      {"#if,a,b\nC=y\n#else\n*TREEDIR\nC=x\n#endif\n", {}},
      {"*TREEDIR\n#else\nC=x\n#endif\nD=y\n", {"zel.cfg:2:W-stray-else:"}},
      {"*TREEDIR\n#endif\nC=x\n", {"zel.cfg:2:W-stray-endif:"}},
      {"#def,body\n*TREEDIR\nC=x\n", {"zel.cfg:1:W-unclosed-def:body"}},
      // The body outlasts the read that held the name's line.
      {"#def,body\n" + std::string(20000, '\n'), {"zel.cfg:1:W-unclosed-def:body"}},
      {"*MENU\n>m=1,1,1,'nope'\n", {"zel.cfg:2:W-unknown-string:nope"}},
      {"*TREEDIR\nC=\"Don't copy\"\n", {"zel.cfg:2:W-unknown-string:t copy\""}},
      {"#string,x=1\n*MENU\n>m=1,1,1,'x'\n", {}},
      {"*MENU\n>m=1,1,1,'x'\n#string,x=1\n", {}},  // defined later: known in pass 2
      {"*BOGUS\nk='nope'\n", {"zel.cfg:2:W-unknown-string:nope"}},  // also under a header not known
      {"#string,v='nope'\n", {"zel.cfg:1:W-unknown-string:nope"}},     // in a #string's value
      // Keys.
      {"*MACRO\n>a=^c\nbeep\n", {"zel.cfg:2:W-key-syntax:^c"}},
      {"*MACRO\n>a=c\nbeep\n", {"zel.cfg:2:W-key-syntax:c"}},
      {"*MACRO\n>a=[f1]x,[f1\nbeep\n", {"zel.cfg:2:W-key-syntax:[f1]x", "zel.cfg:2:W-key-syntax:[f1"}},
      {"*MACRO\n>a={f2],^(f3),\\[f4]%help\nbeep\n", {"zel.cfg:2:W-key-syntax:{f2]"}},
      // The ']' key is spelt so, and only so; behind another spec it names more.
      {"*MACRO\n>a=[f1],]]%help\n>b=\\)]\nbeep\n", {}},
      {"*MACRO\n>a=]],[f1]\nbeep\n", {"zel.cfg:2:W-key-syntax:]]"}},
      // Numbers.
      {"*COLOR\nframe = red\n", {"zel.cfg:2:W-number:red"}},
      {"*COLOR\nitem = 999999\n", {"zel.cfg:2:W-number:999999"}},
      {"*COLOR\ncont = -1\n", {"zel.cfg:2:W-number:-1"}},
      {"*COLOR\nrdonly = 3 7\n", {"zel.cfg:2:W-number:3 7"}},
      {"*COLOR\nrdonly =\t3 7 \t ; blanks around\n", {"zel.cfg:2:W-number:3 7"}},
      {"*COLOR\nframe = 5 + x\n", {"zel.cfg:2:W-number:5 + x"}},
      {"*COLOR\nframe = 5 + 7\nitem = \"65535\"\ncont = 0065535\n", {}},
      {"*COLOR\ncont = 65536\n", {"zel.cfg:2:W-number:65536"}},
      {"*COLOR\ncont = 60000 + 6000\nitem = 65000 + 535\n", {"zel.cfg:2:W-number:60000 + 6000"}},
      {"*OTHER\nwdsp = abc\ncmtfile = memo.dat\n", {"zel.cfg:2:W-number:abc"}},
      // Indented, as in a body: blanks in front of the key only.
      {"*COLOR\n  cont=-1\n\tframe=5+7\n  item=999999\n", {"zel.cfg:2:W-number:-1", "zel.cfg:4:W-number:999999"}},
      {"*MENU\n>m = 10, x, 20, Title\n", {"zel.cfg:2:W-number:x"}},
      // Lines and fields.
      {"*TREEDIR\nCdrive = x\n", {"zel.cfg:2:W-treedir-key:Cdrive"}},
      {"*TREEDIR\n= x\n", {"zel.cfg:2:W-ignored-line:"}},
      {"*EXECNAME\n>g\nTXT = foo\n", {"zel.cfg:3:W-ignored-line:TXT"}},
      {"*MENU\n>m=1,1,1,T\nfoo\n", {"zel.cfg:3:W-ignored-line:foo"}},
      {long_line, {"zel.cfg:2:W-line-cut:"}},
      {"*FUNCKEY\n>0 = ABCDEFGHIJKLMNOPQ, Copy\n", {"zel.cfg:2:W-field-cut:ABCDEFGHIJKLMNOPQ"}},
      {"*TREEDIR\nC=x\nD=y", {"zel.cfg:3:W-no-final-newline:"}},
      {std::string("*TREEDIR\nC=x\0y\nD=z\n", 19), {"zel.cfg:2:W-binary-input:"}},
      // A line of just the limit is whole, also where it is read the slow way
      // (a zero byte in the same read sends every line there).
      {std::string("*TREEDIR\nC=x\0y\n", 15) + "D=" + std::string(254, 'z') + "\n", {"zel.cfg:2:W-binary-input:"}},
      // Blank lines and comments are no ignored lines.
      {"*TREEDIR\n\n   \n; note\nC=x ; note\n", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(test::utf8(row.config));
    const Findings on = compile({{"zel.cfg", row.config}}, {});
    EXPECT_EQ(on.warnings, row.warnings);
    WarningSettings off;
    off.enabled = false;
    const Findings quiet = compile({{"zel.cfg", row.config}}, off);
    EXPECT_EQ(quiet.warnings, std::vector<std::string>{});
    EXPECT_EQ(on.errors, quiet.errors);
    EXPECT_TRUE(on.image == quiet.image);
  }
}

TEST(Warnings, AWarningInAnIncludedFileNamesThatFile) {
  const Findings c = compile({{"zel.cfg", "#include,keys.cfg\n"}, {"keys.cfg", "*TREEDIR\n#endif\n"}}, {});
  EXPECT_EQ(c.warnings, std::vector<std::string>{"keys.cfg:2:W-stray-endif:"});
  // An #if that the included file leaves open is its own fault, not the
  // includer's.
  const Findings open = compile({{"zel.cfg", "#include,a.cfg\n#endif\n"}, {"a.cfg", "#if,x,x\n"}}, {});
  EXPECT_EQ(open.warnings, (std::vector<std::string>{"a.cfg:1:W-unclosed-if:", "zel.cfg:2:W-stray-endif:"}));
  // And the includer's #if, open across the #include, is closed by its own
  // #endif behind it.
  const Findings across =
      compile({{"zel.cfg", "#if,x,x\n#include,a.cfg\n#endif\n"}, {"a.cfg", "#if,y,y\n#endif\n"}}, {});
  EXPECT_EQ(across.warnings, std::vector<std::string>{});
}

TEST(Warnings, SettingsSwitchThemOffOneByOneOrMakeThemFail) {
  const std::string config = "*TREEDIR\nCdrive = x\n#endif\n";
  WarningSettings one_off;
  one_off.off.set(static_cast<size_t>(Warning::treedir_key));
  EXPECT_EQ(compile({{"zel.cfg", config}}, one_off).warnings, std::vector<std::string>{"zel.cfg:3:W-stray-endif:"});

  DiscardSink discard;
  ForwardSink sink(discard);
  CompileInput strict;
  strict.warnings.as_errors = true;
  const CompileResult failed = compile_text(config, sink, strict);
  EXPECT_TRUE(failed.error_flag);
  EXPECT_EQ(failed.errors, 0);
  EXPECT_EQ(failed.warnings, 2);

  EXPECT_FALSE(compile_text(config, sink).error_flag);
}

WarningSettings unused_on() {
  WarningSettings on;
  for (Warning w : kUnusedNameWarnings) on.off.reset(static_cast<size_t>(w));
  return on;
}

TEST(Warnings, NamesNeverNamedAreWarnedOfOnlyWhenAsked) {
  struct Row {
    std::map<std::string, std::string> files;
    std::vector<std::string> warnings;
  };
  const Row rows[] = {
      // A label is named by a key of its own line, a command, or a launch
      // entry, wherever they stand; start needs no name.
      {{{"zel.cfg", "*MACRO\n>start\nredisp\n>a=[f1]\njump,b\n>b\n>c\n>d\nifres,0,x,d\n"}},
       {"zel.cfg:7:W-unused-label:c"}},
      {{{"zel.cfg", "*MACRO\n>0\n>v\n>w=(f1)\n*EXECNAME\n>g\n-*.TXT=>v\n"}}, {"zel.cfg:6:W-unused-launch:g"}},
      // A reference in a branch the #if does not take names nothing.
      {{{"zel.cfg", "*MACRO\n>x\n#if,a,b\n    jump,x\n#endif\n"}}, {"zel.cfg:2:W-unused-label:x"}},
      // A key spec that binds no key names nothing.
      {{{"zel.cfg", "*MACRO\n>a=[nokey]\n"}}, {"zel.cfg:2:W-unused-label:a"}},
      {{{"zel.cfg", "*MACRO\nmenu,m\nextexec,g\n*MENU\n>m=1,1,1,T\n>n=1,1,1,U\n*EXECNAME\n>g\n"}},
       {"zel.cfg:6:W-unused-menu:n"}},
      // Bodies and variables: named by a call, a reference, in any file.
      {{{"zel.cfg", "#def,used\n#enddef\n#def,idle\n#enddef\n#include,k.cfg\n"},
        {"k.cfg", "%used\n#string,s=1\n#string,t=2\n*TREEDIR\nC='s'\n"}},
       {"zel.cfg:3:W-unused-def:idle", "k.cfg:3:W-unused-string:t"}},
      // A name in a body counts where the body is called, and a label in a
      // file that defines it before the line naming it.
      {{{"zel.cfg", "#def,j\njump,late\n#enddef\n*MACRO\n>x=[a]\n%j\n>late\n"}}, {}},
      // A slot bound to start bound again (to start or another label): the
      // image holds 0 for start, so error 1 cannot see it.
      {{{"zel.cfg", "*MACRO\n>start=[esc],^[esc]\n>start=[f1],[ESC]\n"}}, {"zel.cfg:3:W-start-rebound:ESC"}},
      {{{"zel.cfg", "*MACRO\n>start=[f2]\n>b=[f2],[f3]\n>c=[f3]\n"}}, {"zel.cfg:3:W-start-rebound:f2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(test::utf8(row.files.begin()->second));
    EXPECT_EQ(compile(row.files, unused_on()).warnings, row.warnings);
    EXPECT_EQ(compile(row.files, {}).warnings, std::vector<std::string>{});  // off unless asked
  }
}

TEST(Warnings, TheExampleHasNone) {
  const std::string dir = std::string(ZELCUST_SOURCE_DIR) + "/examples/";
  const std::map<std::string, std::string> files = {{"zel.cfg", test::read_file(dir + "zel.cfg")},
                                                    {"keys.cfg", test::read_file(dir + "keys.cfg")}};
  const Findings c = compile(files, {});
  EXPECT_EQ(c.errors, std::vector<std::string>{});
  EXPECT_EQ(c.warnings, std::vector<std::string>{});
  // Asked for, the names never named: the launch group that ZEL itself
  // starts, which no extexec names.
  EXPECT_EQ(compile(files, unused_on()).warnings, std::vector<std::string>{"zel.cfg:92:W-unused-launch:text"});
}

}  // namespace
}  // namespace zel
