// SPDX-License-Identifier: MIT
// The zelcust binary itself: exit statuses as the system sees them, the
// console bytes, and the target file on disk.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <cstring>

#include <gtest/gtest.h>

#include <sstream>

#include "base/messages.h"
#include "reader_recording.h"
#include "test_support.h"

namespace zel {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

using test::BinaryRun;
using test::run_binary;

// Runs the built zelcust and zeldump programs in a temporary folder and checks their exit status,
// the bytes they print and the files they leave. Each test first writes a configuration and a
// program file made by standin_head, as zelcust refuses a target that does not exist. Then zelcust
// compiles the one into the other, and zeldump lists, recovers or compares the result. Later runs
// read what earlier ones wrote, so the order within a test matters. The line-number test goes
// through record and starts no program.
TEST(EndToEnd, StatusesAsTheSystemSeesThem) {
  TempDir dir;
  write_file(dir.file("zel.cfg"), "*COLOR\nframe=1\n");
  write_file(dir.file("zel.com"), test::standin_head());
  write_file(dir.file("bad.cfg"), "*NOPE\n");
  write_file(dir.file("call.cfg"), "%undefined\n");
  // A target zelcust refuses with 254; the check behind the loop wants these same 463 bytes back.
  write_file(dir.file("old.com"), std::string(463, 'x'));
  std::filesystem::create_directory(dir.file("sub"));
  write_file(dir.file("sub/zel.com"), test::standin_head());
  const struct {
    std::string args;
    int status;
  } cases[] = {
      {"-k -k -k -k", 255}, {"-?", 6}, {"-x", 6}, {"nothere.cfg", 4},
      {"call.cfg", 1},      {"bad.cfg", 1}, {"zel.cfg old.com", 254}, {"zel.cfg none.com", 254},
      {"sub", 4},  {"zel.cfg sub/zel.com", 0}, {"", 0},
  };
  // The cases share one folder. The empty argument list falls back to zel.cfg and zel.com and
  // writes the latter, so the size and content checks below need that case and the one for
  // sub/zel.com to have run.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    BinaryRun r = run_binary(dir, c.args);
    EXPECT_EQ(r.status, c.status) << test::utf8(r.output);
    // The title comes first even when the arguments are refused, and is compared as raw Shift_JIS
    // bytes.
    EXPECT_TRUE(r.output.starts_with(sjis(Text::kTitle)));
  }
  EXPECT_EQ(read_file(dir.file("old.com")), std::string(463, 'x'));
  EXPECT_EQ(read_file(dir.file("zel.com")).size(), 14948u);
  // The default names and the same pair given as arguments must lead to the same image.
  EXPECT_EQ(read_file(dir.file("sub/zel.com")), read_file(dir.file("zel.com")));
}

// The finds below only sample the long key list. The count at the end, 5 + 1 + 388 + 2 = 396 line
// feeds, catches a line lost or added between the samples.
TEST(EndToEnd, OutputOfACleanRun) {
  TempDir dir;
  // One label on two keys: the list shows its help at f1 but an empty text at c, which is still
  // not the mark of an undefined key.
  write_file(dir.file("zel.cfg"), "*MACRO\n>cp=[f1],^(c)%Copy\ncopy\n");
  write_file(dir.file("zel.com"), test::standin_head());
  BinaryRun r = run_binary(dir, "-k");
  ASSERT_EQ(r.status, 0) << test::utf8(r.output);
  const std::string text = test::utf8(r.output);
  const std::string expected_head =
      "------ ＺＥＬ　カスタマイズユーティリティー Ver.1.6 for DOS/V ------\n"
      "入力ファイル [ zel.cfg ]\n"
      "出力ファイル [ zel.com ]\n"
      "[ Path 1 ]\n"
      "[ Path 2 ]\n"
      "●ＨＥＬＰ一覧 ----------------------------------------\n"
      "     [ esc ]\t== [未定義]\n";
  EXPECT_EQ(text.substr(0, expected_head.size()), expected_head);
  EXPECT_NE(text.find("     [ f1 ]\t== Copy\n"), std::string::npos);
  EXPECT_NE(text.find("    ^[ c ]\t== \n"), std::string::npos);
  EXPECT_NE(text.find("     [  ]\t== [未定義]\n"), std::string::npos);  // an unnamed key
  EXPECT_TRUE(text.ends_with("\nＺＥＬデータファイル [ zel.com ] を出力しました。\n"));
  // The title line, 388 list lines, the others.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5 + 1 + 388 + 2);
}

// The unknown section is reported by both passes, the unknown color item by the second only, so
// two faults give three Error lines.
TEST(EndToEnd, DiagnosticsLeaveTheTargetUntouched) {
  TempDir dir;
  write_file(dir.file("zel.cfg"), "*COLOR\nnope=1\n*BAD\n");
  // The tail makes the target differ from a bare head, so a run that wrote only the head back
  // would be caught too.
  std::string old = test::standin_head() + "old";
  write_file(dir.file("zel.com"), old);
  BinaryRun r = run_binary(dir, "");
  EXPECT_EQ(r.status, 1);
  // The title is cut off by its length in Shift_JIS bytes, so this must happen before the
  // conversion to UTF-8.
  EXPECT_EQ(test::utf8(r.output.substr(sjis(Text::kTitle).size())),
            "入力ファイル [ zel.cfg ]\n出力ファイル [ zel.com ]\n[ Path 1 ]\n"
            "Error zel.cfg 3:項目が異常です。\n[ Path 2 ]\n"
            "Error zel.cfg 2:この「色の項目」は存在しません。\nError zel.cfg 3:項目が異常です。\n");
  EXPECT_EQ(read_file(dir.file("zel.com")), old);
}

TEST(EndToEnd, ZeldumpListsRefusesAndRecovers) {
  TempDir dir;
  write_file(dir.file("zel.cfg"), "*MACRO\n>cp=[f1]%Copy\ncopy\n*TREEDIR\nC=x\n");
  write_file(dir.file("zel.com"), test::standin_head());
  ASSERT_EQ(run_binary(dir, "").status, 0);
  BinaryRun listing = run_binary(dir, "zel.com", ZELDUMP_BINARY);
  EXPECT_EQ(listing.status, 0);
  EXPECT_NE(listing.output.find("     [ f1 ]\tlabel 1  help \"Copy\""), std::string::npos) << listing.output;

  // The redirection works because the arguments pass through a shell. back.cfg is used twice more:
  // for the round trip here and for the charset check near the end.
  BinaryRun recovered = run_binary(dir, "--config zel.com > back.cfg", ZELDUMP_BINARY);
  EXPECT_EQ(recovered.status, 0) << recovered.output;
  write_file(dir.file("again.com"), test::standin_head());
  EXPECT_EQ(run_binary(dir, "back.cfg again.com").status, 0);
  // The round trip: a configuration recovered from an image and compiled into a fresh head gives
  // the same bytes.
  EXPECT_EQ(read_file(dir.file("again.com")), read_file(dir.file("zel.com")));

  // Only the first 10000 bytes stay, and zeldump has to name the block it can no longer read
  // whole.
  write_file(dir.file("cut.com"), read_file(dir.file("zel.com")).substr(0, 10000));
  BinaryRun damaged = run_binary(dir, "cut.com", ZELDUMP_BINARY);
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.errors.find("damaged image: macro_entry_offsets"), std::string::npos) << damaged.errors;
  // Usage faults on standard error with status 2; asked for, the help and
  // the version on standard output with status 0.
  for (const char* args : {"", "-x", "-x zel.com", "zel.com other.com"}) {
    BinaryRun usage = run_binary(dir, args, ZELDUMP_BINARY);
    EXPECT_EQ(usage.status, 2) << args;
    EXPECT_EQ(usage.output, "") << args;
    EXPECT_TRUE(usage.errors.starts_with("zeldump: ")) << args;
    EXPECT_NE(usage.errors.find("Usage: zeldump"), std::string::npos) << args;
  }
  // A request for help wins wherever it stands, also behind a file name.
  for (const char* args : {"--help", "-h", "zel.com --help"}) {
    BinaryRun help = run_binary(dir, args, ZELDUMP_BINARY);
    EXPECT_EQ(help.status, 0) << args;
    EXPECT_TRUE(help.output.starts_with("Usage: zeldump")) << args;
    EXPECT_NE(help.output.find("--version"), std::string::npos) << args;
  }
  // Every value the help names for --output-charset is one zeldump takes.
  const std::string help = run_binary(dir, "--help", ZELDUMP_BINARY).output;
  const std::string option = "--output-charset=";
  const size_t at = help.find(option);
  ASSERT_NE(at, std::string::npos) << help;
  // Takes the rest of the help line behind the option: from at + option.size() to the next line
  // feed. The loop below splits it at each '|'.
  std::istringstream values(help.substr(at + option.size(), help.find('\n', at) - at - option.size()));
  int named = 0;
  for (std::string value; std::getline(values, value, '|'); ++named)
    EXPECT_EQ(run_binary(dir, "--config " + option + value + " zel.com", ZELDUMP_BINARY).status, 0) << value;
  // Without this count an empty list of values would pass, as the loop would run no check.
  EXPECT_EQ(named, 2);
  // And the option of zelcust it names is one zelcust takes.
  const std::string theirs = "zelcust --input-charset=";
  const size_t their_at = help.find(theirs);
  ASSERT_NE(their_at, std::string::npos) << help;
  const std::string value = help.substr(their_at + theirs.size(), help.find('\n', their_at) - their_at - theirs.size());
  EXPECT_EQ(run_binary(dir, "--check --input-charset=" + value + " back.cfg").status, 0) << value;
  BinaryRun version = run_binary(dir, "--version", ZELDUMP_BINARY);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "zeldump " ZEL_VERSION "\n");
}

TEST(EndToEnd, ZeldumpReadsABoundedFileAndChecksWhatItLists) {
  TempDir dir;
  write_file(dir.file("zel.cfg"), "*MACRO\n>a=[f1]%help\nbeep\n*EXECNAME\n>g\n-*.TXT=>a\n");
  write_file(dir.file("zel.com"), test::standin_head());
  ASSERT_EQ(run_binary(dir, "").status, 0);
  const std::string good = read_file(dir.file("zel.com"));
  BinaryRun clean = run_binary(dir, "zel.com", ZELDUMP_BINARY);
  EXPECT_EQ(clean.status, 0);
  // The baseline for the altered images: an image straight from zelcust gives status 0 and nothing
  // on standard error.
  EXPECT_EQ(clean.errors, "");

  // Images zelcust cannot have written: listed, with status 3 and the
  // problems on standard error.
  std::string bound = good, padded = good;
  // Each key has four words of two bytes, so key 98 starts 98 * 4 * 2 = 784 bytes into the block.
  const uint32_t key = block_offset(Block::key_bindings) + 2 * (98 * 4);  // f1
  // Words are stored low byte first: 0x01 + 0xFF * 256 = 65281, far beyond the one label defined.
  bound[key] = 0x01;
  bound[key + 1] = static_cast<char>(0xFF);  // label 65281
  padded[block_offset(Block::launch_patterns) + 10] = 'x';  // behind "*.TXT" and its zero
  write_file(dir.file("bound.com"), bound);
  write_file(dir.file("padded.com"), padded);
  for (const auto& [name, problem] : {std::pair<std::string, std::string>{"bound.com", "label 65281"},
                                      {"padded.com", "launch_patterns"}}) {
    SCOPED_TRACE(name);
    BinaryRun listed = run_binary(dir, name, ZELDUMP_BINARY);
    EXPECT_EQ(listed.status, 3);
    // The problems do not suppress the listing; its start equals that of the unaltered image.
    EXPECT_EQ(listed.output.substr(0, 200), clean.output.substr(0, 200));
    EXPECT_NE(listed.errors.find(problem), std::string::npos) << listed.errors;
    EXPECT_EQ(run_binary(dir, "--config " + name + " > /dev/null", ZELDUMP_BINARY).status, 3);
  }

  // Larger than any image: refused after reading one byte too many.
  BinaryRun zero = run_binary(dir, "/dev/zero", ZELDUMP_BINARY);
  // /dev/zero never ends, so a reader without a limit would not return here.
  EXPECT_EQ(zero.status, 1);
  EXPECT_NE(zero.errors.find("larger than any program file"), std::string::npos) << zero.errors;
  {
    std::ofstream sparse(dir.file("sparse.com"));
  }
  // Makes a file of 2 GiB without writing its data. The shift is done in off_t because 2 << 30
  // does not fit a 32-bit int.
  ASSERT_EQ(::truncate(dir.file("sparse.com").c_str(), off_t{2} << 30), 0);
  EXPECT_EQ(run_binary(dir, "sparse.com", ZELDUMP_BINARY).status, 1);

  // A standard output that cannot be written is no success.
  EXPECT_EQ(run_binary(dir, "zel.com > /dev/full", ZELDUMP_BINARY).status, 1);
  EXPECT_EQ(run_binary(dir, "--config zel.com > /dev/full", ZELDUMP_BINARY).status, 1);
}

TEST(EndToEnd, LineNumbersPrintAsSigned16Bit) {
  std::string config;
  for (int i = 0; i < 32767; ++i) config += "\n";
  config += "*BAD\n";
  test::Recording r = test::record(config);
  EXPECT_EQ(r.diagnostics().front(), "zel.cfg:-32768:unknown_section");
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// As with cmp, 0 means equal, 1 different and 2 trouble, so a script can tell a difference from a
// failed comparison.
TEST(EndToEnd, ZeldumpDiffHasTheStatusesOfCmp) {
  test::TempDir dir;
  test::write_file(dir.file("a.cfg"), "*TREEDIR\nC=x\n");
  test::write_file(dir.file("b.cfg"), "*TREEDIR\nC=y\n");
  for (const char* name : {"a", "b", "c"}) test::write_file(dir.file(std::string(name) + ".com"), test::standin_head());
  ASSERT_EQ(test::run_binary(dir, "a.cfg a.com").status, 0);
  ASSERT_EQ(test::run_binary(dir, "b.cfg b.com").status, 0);
  // c.com comes from the same configuration as a.com and is the equal partner; b.com differs in
  // one drive's text.
  ASSERT_EQ(test::run_binary(dir, "a.cfg c.com").status, 0);
  const test::BinaryRun equal = test::run_binary(dir, "--diff a.com c.com", ZELDUMP_BINARY);
  EXPECT_EQ(equal.status, 0);
  EXPECT_EQ(equal.output, "");
  const test::BinaryRun different = test::run_binary(dir, "--diff a.com b.com", ZELDUMP_BINARY);
  EXPECT_EQ(different.status, 1);
  EXPECT_EQ(different.output, "drive C: \"x\" -> \"y\"\n");
  // The same parts in other bytes (a text written over) differ too.
  test::write_file(dir.file("d.cfg"), "*TREEDIR\nC=z\nC=x\n");
  test::write_file(dir.file("d.com"), test::standin_head());
  ASSERT_EQ(test::run_binary(dir, "d.cfg d.com").status, 0);
  const test::BinaryRun stored = test::run_binary(dir, "--diff a.com d.com", ZELDUMP_BINARY);
  EXPECT_EQ(stored.status, 1);
  // When no part differs but the bytes do, this one line is printed in place of a list, and the
  // status is still 1.
  EXPECT_EQ(stored.output, "the same parts, stored otherwise (or another head)\n");
  // Trouble: a file missing, one that is no program file, a damaged one.
  test::write_file(dir.file("cut.com"), test::read_file(dir.file("a.com")).substr(0, 600));
  // The last case lacks its second file, which counts as trouble like an unreadable one.
  for (const char* args : {"--diff a.com none.com", "--diff a.cfg a.com", "--diff a.com cut.com", "--diff a.com"}) {
    const test::BinaryRun trouble = test::run_binary(dir, args, ZELDUMP_BINARY);
    EXPECT_EQ(trouble.status, 2) << args;
    EXPECT_EQ(trouble.output, "") << args;
    EXPECT_TRUE(trouble.errors.starts_with("zeldump: ")) << args << trouble.errors;
  }
  // A difference that cannot be written is trouble too, not "different".
  const test::BinaryRun lost = test::run_binary(dir, "--diff a.com b.com > /dev/full", ZELDUMP_BINARY);
  EXPECT_EQ(lost.status, 2);
  // The reason is taken from strerror, so the check holds whatever wording the C library uses.
  EXPECT_EQ(lost.errors, "zeldump: standard output: " + std::string(std::strerror(ENOSPC)) + "\n");
}

}  // namespace
}  // namespace zel
