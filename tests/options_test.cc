// SPDX-License-Identifier: MIT
// The long options, standard input and DOS file names, through the zelcust
// binary as a user runs it.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/format.h"
#include "base/messages.h"
#include "test_support.h"

namespace zel {
namespace {

using test::BinaryRun;
using test::Example;
using test::have;
using test::kStrace;
using test::kZelcust;
using test::read_file;
using test::run_binary;
using test::run_shell;
using test::TempDir;
using test::write_file;

std::string text(Text t) { return std::string(sjis(t)); }

std::string input_line(const std::string& name) { return format(sjis(Text::kInputFile), {name}); }
std::string output_line(const std::string& name) { return format(sjis(Text::kOutputFile), {name}); }
std::string success_line(const std::string& name) { return format(sjis(Text::kSuccess), {name}); }
std::string passes() { return text(Text::kPath1) + text(Text::kPath2); }

TEST(Options, HelpAndVersionAloneOnStandardOutput) {
  TempDir dir;
  for (const char* args : {"--help", "-k --help", "--help -x a b c d", "--check --help zel.cfg"}) {
    BinaryRun help = run_binary(dir, args);
    EXPECT_EQ(help.status, 0) << args;
    EXPECT_TRUE(help.output.starts_with("Usage: zelcust [OPTION]...")) << args;
    EXPECT_EQ(help.errors, "");
    for (const char* option : {"--check", "--output=FILE", "--backup", "--in-place", "--depfile=FILE",
                               "--stdin-name=NAME", "--help", "--version", "NOT ATOMIC"})
      EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
  BinaryRun version = run_binary(dir, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "zelcust " ZEL_VERSION "\n");
  // A help that cannot be shown is no success.
  BinaryRun lost = run_binary(dir, "--help > /dev/full");
  EXPECT_EQ(lost.status, 3);
  EXPECT_NE(lost.errors.find("standard output"), std::string::npos) << lost.errors;
  // -h stays the parameter error it always was.
  BinaryRun h = run_binary(dir, "-h");
  EXPECT_EQ(h.status, 6);
  EXPECT_NE(h.output.find(text(Text::kBadParameter)), std::string::npos);
}

TEST(Options, ABadLongOptionIsTheParameterError) {
  TempDir dir;
  BinaryRun r = run_binary(dir, "--chek zel.cfg");
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(r.output, text(Text::kTitle) + text(Text::kBadParameter) + "\n" + text(Text::kUsage1) + "\n" +
                          text(Text::kUsage2) + "\n" + text(Text::kUsage3) + "\n");
  EXPECT_EQ(r.errors, "zelcust: unrecognized option '--chek'\n");
}

TEST(Options, DoubleDashEndsTheOptions) {
  Example s;
  const std::string image = s.image();
  ASSERT_EQ(::rename(s.dir.file("zel.cfg").c_str(), s.dir.file("-k.cfg").c_str()), 0);
  BinaryRun r = run_binary(s.dir, "-- -k.cfg zel.com");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.output.find(text(Text::kKeyListTitle)), std::string::npos);
  EXPECT_EQ(s.target(), image);
}

TEST(Options, ALongOptionBehindTheFileNamesIsAnOption) {
  // Before "--" an argument that begins with "--" is an option wherever it
  // stands: a late --check writes nothing, a late --backup keeps the old
  // bytes, an unknown one is the parameter error.
  {
    Example s;
    const BinaryRun r = run_binary(s.dir, "zel.cfg zel.com --check");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(s.target(), s.old);
  }
  {
    Example s;
    const std::string image = s.image();
    const BinaryRun r = run_binary(s.dir, "zel.cfg zel.com --backup");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(s.target(), image);
    EXPECT_EQ(read_file(s.dir.file("zel.com~")), s.old);
  }
  {
    Example s;
    const BinaryRun r = run_binary(s.dir, "zel.cfg zel.com --x");
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(r.errors, "zelcust: unrecognized option '--x'\n");
    EXPECT_EQ(s.target(), s.old);
  }
}

TEST(Options, QuietRunsPrintOnlyWhatTheyFound) {
  // No title, file, pass or closing lines: a clean run prints nothing, a
  // key list and the diagnostics are as they are.
  Example s;
  const std::string image = s.image();
  const BinaryRun clean = run_binary(s.dir, "--quiet zel.cfg zel.com");
  EXPECT_EQ(clean.status, 0) << clean.errors;
  EXPECT_EQ(clean.output, "");
  EXPECT_EQ(s.target(), image);
  const BinaryRun listed = run_binary(s.dir, "--quiet -k zel.cfg zel.com");
  EXPECT_EQ(listed.status, 0);
  EXPECT_TRUE(listed.output.starts_with(text(Text::kKeyListTitle))) << test::utf8(listed.output);
  EXPECT_EQ(listed.output.find(text(Text::kTitle)), std::string::npos);
  write_file(s.dir.file("bad.cfg"), "*FOO\n");
  const BinaryRun faulty = run_binary(s.dir, "--quiet --check bad.cfg");
  EXPECT_EQ(faulty.status, 1);
  EXPECT_EQ(test::diagnostics_of(faulty.output), (std::vector<std::string>{"bad.cfg:1:unknown_section",
                                                                          "bad.cfg:1:unknown_section"}));
  EXPECT_EQ(faulty.output, format(sjis(Text::kDiagnostic), {"bad.cfg", 1, error_message(Error::unknown_section)}) +
                               format(sjis(Text::kDiagnostic), {"bad.cfg", 1, error_message(Error::unknown_section)}));
}

TEST(Options, CountsInEnglishAgreeWithTheirNumber) {
  Example s;
  write_file(s.dir.file("one.cfg"), "*TREEDIR\nC=x\n#endif\n*COLOR\nnoitem=1\n");
  const BinaryRun one = run_binary(s.dir, "--lang=en --check one.cfg");
  EXPECT_EQ(one.status, 1);
  EXPECT_TRUE(one.errors.ends_with("1 error, 1 warning.\n")) << one.errors;
  write_file(s.dir.file("two.cfg"), "*COLOR\nnoitem=1\nnone=2\n");
  const BinaryRun two = run_binary(s.dir, "--lang=en two.cfg zel.com");
  EXPECT_TRUE(two.errors.ends_with("2 errors, 0 warnings; [ zel.com ] was not changed.\n")) << two.errors;
}

TEST(Options, AnIncludeOfStandardInputNotFoundHintsAtItsName) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("conf").c_str(), 0755), 0);
  write_file(dir.file("conf/zel.cfg"), "#include,keys.cfg\n");
  write_file(dir.file("conf/keys.cfg"), "*TREEDIR\nC=x\n");
  write_file(dir.file("zel.com"), test::standin_head());
  const BinaryRun r = run_shell(dir, kZelcust + " - zel.com < conf/zel.cfg");
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.errors.find("zelcust: hint: standard input has no folder of its own to find keys.cfg in; "
                          "--stdin-name=PATH gives it the name and folder of PATH\n"),
            std::string::npos)
      << r.errors;
  const BinaryRun named = run_shell(dir, kZelcust + " --stdin-name=conf/zel.cfg - zel.com < conf/zel.cfg");
  EXPECT_EQ(named.status, 0) << named.errors;
}

TEST(Options, AFileOfTheWorkingFolderThatHidesOneBesideTheIncluderIsNamed) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("conf").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("shared").c_str(), 0755), 0);
  write_file(dir.file("conf/zel.cfg"), "#include,keys.cfg\n#include,common.cfg\n");
  write_file(dir.file("conf/keys.cfg"), "*TREEDIR\nC=real\n");
  write_file(dir.file("keys.cfg"), "*TREEDIR\nC=stray\n");
  write_file(dir.file("shared/common.cfg"), "*TREEDIR\nD=shared\n");
  // The working folder first, as ever, but said; common.cfg only in the
  // folder given.
  const BinaryRun r = run_binary(dir, "--check --lang=en --diagnostics=gnu --include-dir=shared conf/zel.cfg");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.errors.find("conf/zel.cfg:1: warning: the file in the working folder is read, not the one of this name "
                          "beside the including file 'keys.cfg, not conf/keys.cfg' [W-include-shadowed]"),
            std::string::npos)
      << r.errors;
  const BinaryRun without = run_binary(dir, "--check conf/zel.cfg");
  EXPECT_EQ(without.status, 4);  // common.cfg is nowhere else
  std::filesystem::remove(dir.file("keys.cfg"));
  const BinaryRun alone = run_binary(dir, "--check --include-dir=shared conf/zel.cfg");
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.errors.find("W-include-shadowed"), std::string::npos) << alone.errors;
}

TEST(Options, PreprocessShowsWhatTheSectionsReceive) {
  // Each statement of pass 2 with where it comes from, and what pass 1 read
  // there where it differs; a check: nothing is written, and quiet.
  Example s;
  write_file(s.dir.file("pp.cfg"),
             "*COLOR\nframe='w':cursor=7\n#string,w=3\n#def,m\nnormal=2\n#enddef\n%m\n*TREEDIR\nC=\"a b\"\n");
  const BinaryRun r = run_binary(s.dir, "--preprocess pp.cfg zel.com");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.output,
            "*COLOR\n"
            "frame=3\t; pp.cfg:2, pass 1 read: frame=\n"
            "cursor=7\t; pp.cfg:2\n"
            "normal=2\t; pp.cfg:5, in %m at pp.cfg:7\n"
            "*TREEDIR\n"
            "C=a b\t; pp.cfg:9\n");
  EXPECT_EQ(s.target(), s.old);
}

TEST(Options, CheckCompilesWithoutAProgramFile) {
  // From the project root, with no program file anywhere: the example and
  // its #include beside it.
  const std::string root = ZELCUST_SOURCE_DIR;
  TempDir dir;
  BinaryRun clean = run_shell(dir, "cd '" + root + "' && " + kZelcust + " --check examples/zel.cfg nothing.com");
  EXPECT_EQ(clean.status, 0) << clean.errors;
  EXPECT_EQ(clean.output, text(Text::kTitle) + input_line("examples/zel.cfg") + passes());
  EXPECT_FALSE(std::filesystem::exists(root + "/nothing.com"));

  write_file(dir.file("bad.cfg"), "*MACRO\n>a=[enterr]%x\nbeep\n");
  BinaryRun faults = run_binary(dir, "--check bad.cfg");
  EXPECT_EQ(faults.status, 1);
  EXPECT_EQ(test::diagnostics_of(faults.output), std::vector<std::string>{"bad.cfg:2:unknown_key"});
  EXPECT_EQ(faults.output.find(text(Text::kOutputFile).substr(0, 6)), std::string::npos);

  // The key list as usual; the program file named is never opened.
  write_file(dir.file("ok.cfg"), "*MACRO\n>a=[f1]%Copy\nbeep\n");
  write_file(dir.file("zel.com"), test::standin_head());
  const std::string command = "--check -k ok.cfg zel.com";
  BinaryRun listed = have("strace")
                         ? run_shell(dir, kStrace + " -f -o trace.txt -e trace=openat,open " + kZelcust + " " + command)
                         : run_binary(dir, command);
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.output.find(text(Text::kKeyListTitle)), std::string::npos);
  EXPECT_EQ(listed.output.find(success_line("zel.com")), std::string::npos);
  EXPECT_EQ(read_file(dir.file("zel.com")), test::standin_head());
  if (have("strace")) {
    const std::string trace = read_file(dir.file("trace.txt"));
    EXPECT_NE(trace.find("\"ok.cfg\""), std::string::npos);
    EXPECT_EQ(trace.find("zel.com"), std::string::npos) << trace;
  }
}

TEST(Options, OutputLeavesTheBaseAndWritesAnotherFile) {
  Example s;
  const std::string image = s.image();
  // The base may be read-only: it is only read.
  ASSERT_EQ(::chmod(s.dir.file("zel.com").c_str(), 0550), 0);
  BinaryRun r = run_binary(s.dir, "--output=new.com zel.cfg zel.com");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");  // one name: no warning of others
  EXPECT_EQ(s.target(), s.old);
  EXPECT_EQ(read_file(s.dir.file("new.com")), image);
  struct stat st;
  ASSERT_EQ(::stat(s.dir.file("new.com").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0550u);  // the base's mode
  EXPECT_NE(r.output.find(output_line("new.com")), std::string::npos);
  EXPECT_TRUE(r.output.ends_with(success_line("new.com"))) << test::utf8(r.output);
  EXPECT_EQ(test::leftovers(s.dir.path()), std::vector<std::string>{});

  // An existing program file is replaced whole, with the base's head.
  ASSERT_EQ(::chmod(s.dir.file("new.com").c_str(), 0640), 0);
  write_file(s.dir.file("new.com"), std::string(463, 'h').replace(428, 6, "zev100") + "stale");
  BinaryRun again = run_binary(s.dir, "--output new.com zel.cfg zel.com");
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(read_file(s.dir.file("new.com")), image);
  ASSERT_EQ(::stat(s.dir.file("new.com").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // a replaced file keeps its own
}

TEST(Options, OutputRefusesFilesThatAreNoProgramFile) {
  struct Case {
    const char* output;
    const char* why;  // what standard error says
  };
  const Case cases[] = {
      {"zel.cfg", "which the configuration was read from"},
      {"keys.cfg", "which the configuration was read from"},
      {"notes.txt", "no version mark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    Example s;
    write_file(s.dir.file("notes.txt"), std::string(600, 'n'));
    const std::string before = read_file(s.dir.file(c.output));
    BinaryRun r = run_binary(s.dir, std::string("--output=") + c.output + " zel.cfg zel.com");
    EXPECT_EQ(r.status, 254);
    EXPECT_NE(r.errors.find(c.why), std::string::npos) << r.errors;
    EXPECT_EQ(read_file(s.dir.file(c.output)), before);
    EXPECT_EQ(s.target(), s.old);
  }
}

TEST(Options, BackupKeepsTheOldBytesBesideTheNewFile) {
  Example s;
  const std::string image = s.image();
  // With the old file's mode and attributes.
  ::chmod(s.dir.file("zel.com").c_str(), 0640);
  const bool attributes = ::setxattr(s.dir.file("zel.com").c_str(), "user.zelcust", "kept", 4, 0) == 0;
  BinaryRun r = run_binary(s.dir, "--backup zel.cfg zel.com");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(s.target(), image);
  EXPECT_EQ(read_file(s.dir.file("zel.com~")), s.old);
  struct stat backup;
  ASSERT_EQ(::stat(s.dir.file("zel.com~").c_str(), &backup), 0);
  EXPECT_EQ(backup.st_mode & 07777, 0640u);
  char value[8];
  if (attributes) {
    EXPECT_EQ(::getxattr(s.dir.file("zel.com~").c_str(), "user.zelcust", value, sizeof value), 4);
  }
  // The next backup is the file as the last run left it.
  ASSERT_EQ(run_binary(s.dir, "--backup zel.cfg zel.com").status, 0);
  EXPECT_EQ(read_file(s.dir.file("zel.com~")), image);
  EXPECT_EQ(test::leftovers(s.dir.path()), std::vector<std::string>{});

  // With --output, the file replaced is the one backed up.
  Example o;
  write_file(o.dir.file("new.com"), o.old + " of new.com");
  ASSERT_EQ(run_binary(o.dir, "--backup --output=new.com zel.cfg zel.com").status, 0);
  EXPECT_EQ(read_file(o.dir.file("new.com~")), o.old + " of new.com");
  EXPECT_FALSE(std::filesystem::exists(o.dir.file("zel.com~")));
}

TEST(Options, ABackupThatCannotBeMadeChangesNothing) {
  Example s;
  ASSERT_EQ(::mkdir(s.dir.file("zel.com~").c_str(), 0755), 0);
  BinaryRun r = run_binary(s.dir, "--backup zel.cfg zel.com");
  EXPECT_EQ(r.status, 254);
  EXPECT_NE(r.errors.find("cannot keep the old bytes as zel.com~"), std::string::npos) << r.errors;
  EXPECT_EQ(s.target(), s.old);
  EXPECT_TRUE(std::filesystem::is_directory(s.dir.file("zel.com~")));
  EXPECT_EQ(test::leftovers(s.dir.path()), std::vector<std::string>{});
}

TEST(Options, DepfileNamesEveryFileRead) {
  Example s;
  BinaryRun r = run_binary(s.dir, "--depfile=zel.d zel.cfg zel.com");
  EXPECT_EQ(r.status, 0) << r.errors;
  // Each file included has an empty rule of its own, as with a C
  // compiler's -MP: make goes on when one is gone.
  EXPECT_EQ(read_file(s.dir.file("zel.d")), "zel.com: zel.cfg keys.cfg\n\nkeys.cfg:\n");

  // Names as make reads them; the rule names the file written.
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("my dir").c_str(), 0755), 0);
  write_file(dir.file("my dir/a$b#.cfg"), "*TREEDIR\nC=x\n");
  write_file(dir.file("zel.cfg"), "#include,\"my dir\\\\A$B#.CFG\"\n");
  write_file(dir.file("zel.com"), test::standin_head());
  BinaryRun named = run_binary(dir, "--depfile dep.mk --output=o.com zel.cfg");
  EXPECT_EQ(named.status, 0) << named.errors;
  EXPECT_EQ(read_file(dir.file("dep.mk")), "o.com: zel.cfg my\\ dir/a$$b\\#.cfg\n\nmy\\ dir/a$$b\\#.cfg:\n");

  // Standard input has no name to depend on, unless it is given one.
  BinaryRun piped = run_shell(s.dir, "cat zel.cfg | " + kZelcust + " --depfile=zel.d - zel.com");
  EXPECT_EQ(piped.status, 0) << piped.errors;
  EXPECT_EQ(read_file(s.dir.file("zel.d")), "zel.com: keys.cfg\n\nkeys.cfg:\n");
  piped = run_shell(s.dir, "cat zel.cfg | " + kZelcust + " --depfile=zel.d --stdin-name=zel.cfg - zel.com");
  EXPECT_EQ(piped.status, 0) << piped.errors;
  EXPECT_EQ(read_file(s.dir.file("zel.d")), "zel.com: zel.cfg keys.cfg\n\nkeys.cfg:\n");
}

TEST(Options, ACheckWritesItsDepfileButNeverOverAProgramFile) {
  // The rule names the output file, as given or by default.
  Example s;
  const BinaryRun r = run_binary(s.dir, "--check --depfile=zel.d zel.cfg");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(read_file(s.dir.file("zel.d")), "zel.com: zel.cfg keys.cfg\n\nkeys.cfg:\n");
  EXPECT_EQ(s.target(), s.old);
  ASSERT_EQ(run_binary(s.dir, "--check --depfile=zel.d --output=o.com zel.cfg").status, 0);
  EXPECT_EQ(read_file(s.dir.file("zel.d")), "o.com: zel.cfg keys.cfg\n\nkeys.cfg:\n");
  // Neither the output file nor any other program file is replaced by it.
  write_file(s.dir.file("other.com"), s.old);
  for (const char* depfile : {"zel.com", "other.com"}) {
    SCOPED_TRACE(depfile);
    const BinaryRun refused = run_binary(s.dir, std::string("--check --depfile=") + depfile + " zel.cfg");
    EXPECT_EQ(refused.status, 254);
    EXPECT_NE(refused.errors.find(depfile == std::string("zel.com") ? "is the output file zel.com"
                                                                    : "is a program file (it has ZEL's version mark)"),
              std::string::npos)
        << refused.errors;
    EXPECT_EQ(read_file(s.dir.file(depfile)), s.old);
  }
  EXPECT_EQ(read_file(s.dir.file("zel.d")), "o.com: zel.cfg keys.cfg\n\nkeys.cfg:\n");
}

TEST(Options, ADepfileThatCannotBeWrittenStopsTheRun) {
  struct Case {
    const char* depfile;
    const char* why;
  };
  const Case cases[] = {
      {"no/such/dir/zel.d", "No such file or directory"},
      {"keys.cfg", "which the configuration was read from"},
      {"zel.com", "is the program file"},
      {"other.com", "is a program file (it has ZEL's version mark)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depfile);
    Example s;
    write_file(s.dir.file("other.com"), s.old);
    const std::string keys = read_file(s.dir.file("keys.cfg"));
    BinaryRun r = run_binary(s.dir, std::string("--depfile=") + c.depfile + " zel.cfg zel.com");
    EXPECT_EQ(r.status, 254);
    EXPECT_NE(r.errors.find(c.why), std::string::npos) << r.errors;
    EXPECT_EQ(s.target(), s.old);
    EXPECT_EQ(read_file(s.dir.file("keys.cfg")), keys);
    EXPECT_EQ(read_file(s.dir.file("other.com")), s.old);
  }
}

TEST(Options, AConfigurationFromStandardInput) {
  Example s;
  const std::string image = s.image();
  BinaryRun piped = run_shell(s.dir, "cat zel.cfg | " + kZelcust + " - zel.com");
  EXPECT_EQ(piped.status, 0) << piped.errors;
  EXPECT_EQ(s.target(), image);
  EXPECT_NE(piped.output.find(input_line("-")), std::string::npos);

  // Redirected from a file, read twice from its start.
  write_file(s.dir.file("zel.com"), s.old);
  ASSERT_EQ(run_binary(s.dir, "- zel.com < zel.cfg").status, 0);
  EXPECT_EQ(s.target(), image);

  // The name given is what diagnostics show, and where #include names are
  // looked up from.
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("conf").c_str(), 0755), 0);
  write_file(dir.file("conf/keys.cfg"), "*MACRO\n>a=[nokey]%x\nbeep\n");
  write_file(dir.file("zel.com"), test::standin_head());
  BinaryRun named =
      run_shell(dir, "printf '#include,keys.cfg\\n*FOO\\n' | " + kZelcust + " --stdin-name=conf/zel.cfg - zel.com");
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(test::diagnostics_of(named.output),
            (std::vector<std::string>{"conf/zel.cfg:2:unknown_section", "keys.cfg:2:unknown_key",
                                      "conf/zel.cfg:2:unknown_section"}))
      << test::utf8(named.output);

  // ZEL's program file on standard input is no configuration either.
  BinaryRun program = run_binary(s.dir, "- zel.com < zel.com");
  EXPECT_EQ(program.status, 4);
  EXPECT_EQ(s.target(), image);
}

TEST(Options, NamesAreFoundAsDosFindsThem) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("Sub").c_str(), 0755), 0);
  // 表 is 0x95 0x5C: its second byte is no separator.
  const std::string hyo = test::sjis_of("表");
  write_file(dir.file("Sub/keys.cfg"), "*MACRO\n>a=[f1]%x\nbeep\n#include," + hyo + ".cfg\n");
  write_file(dir.file("Sub/" + hyo + ".cfg"), "*MACRO\n>b=[nokey]%x\nbeep\n");
  write_file(dir.file("ZEL.CFG"), "#include,SUB\\Keys.cfg\n");
  write_file(dir.file("zel.com"), test::standin_head());
  BinaryRun r = run_binary(dir, "zel.cfg zel.com");
  EXPECT_EQ(r.status, 1) << r.errors;
  // The diagnostic keeps the name as written; the nested #include was found
  // beside the file that holds it.
  EXPECT_EQ(test::diagnostics_of(r.output), std::vector<std::string>{hyo + ".cfg:2:unknown_key"})
      << test::utf8(r.output);

  // Two files that differ from the name only in case: it fits neither.
  write_file(dir.file("Sub/KEYS.CFG"), "");
  BinaryRun two = run_binary(dir, "zel.cfg zel.com");
  EXPECT_EQ(two.status, 4);
  EXPECT_TRUE(two.output.ends_with(format(sjis(Text::kAmbiguousName), {"SUB\\Keys.cfg"})))
      << test::utf8(two.output);
  EXPECT_NE(two.errors.find("Sub/KEYS.CFG, Sub/keys.cfg"), std::string::npos) << two.errors;
  // A name that fits a directory is that directory, which is no file.
  ASSERT_EQ(::mkdir(dir.file("Sub/Dir").c_str(), 0755), 0);
  write_file(dir.file("zel.cfg"), "#include,SUB\\DIR\n");
  BinaryRun directory = run_binary(dir, "zel.cfg zel.com");
  EXPECT_EQ(directory.status, 4);
  EXPECT_NE(directory.errors.find(std::strerror(EISDIR)), std::string::npos) << directory.errors;
  // A name as written is always that file.
  write_file(dir.file("zel.cfg"), "#include,Sub/keys.cfg\n");
  EXPECT_EQ(run_binary(dir, "zel.cfg zel.com").status, 1);
  EXPECT_EQ(read_file(dir.file("zel.com")), test::standin_head());
}

}  // namespace
}  // namespace zel
