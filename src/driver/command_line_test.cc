// SPDX-License-Identifier: MIT
#include "base/format.h"
#include "driver/command_line.h"
#include "driver/run.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/exit_status.h"
#include "base/messages.h"

namespace zel {
namespace {

struct Case {
  std::vector<std::string> args;
  int status;  // the Fault's status, or 0 when the line is read
  std::string input, target;
  bool key_list;
  bool bad_parameter;  // the parameter error is printed
  std::string err = "";  // what standard error says
};

std::string usage() {
  return std::string(sjis(Text::kUsage1)) + "\n" + std::string(sjis(Text::kUsage2)) + "\n" +
         std::string(sjis(Text::kUsage3)) + "\n";
}

// The command line read as a run reads it: the file lines, or the fault
// reported.
RunSettings read(const std::vector<std::string>& args, Console& out, Console& err) {
  const CommandLine line = parse_command_line(args);
  std::variant<RunSettings, Fault> checked = check_command_line(line);
  if (const Fault* fault = std::get_if<Fault>(&checked)) {
    report_fault(*fault, {out, err, err});
    throw *fault;
  }
  print_file_lines(std::get<RunSettings>(checked), out);
  return std::get<RunSettings>(checked);
}

TEST(CommandLine, ReadsOptionsAndFileNames) {
  const Case cases[] = {
      {{}, 0, "zel.cfg", "zel.com", false, false},
      {{"my.cfg"}, 0, "my.cfg", "zel.com", false, false},
      {{"my.cfg", "my.com"}, 0, "my.cfg", "my.com", false, false},
      {{"a", "b", "c"}, 0, "a", "b", false, false},  // a third name is ignored
      {{"-k"}, 0, "zel.cfg", "zel.com", true, false},
      {{"-K", "x.cfg"}, 0, "x.cfg", "zel.com", true, false},
      {{"/k", "x.cfg", "y.com"}, 0, "x.cfg", "y.com", true, false},
      {{"/K"}, 0, "zel.cfg", "zel.com", true, false},
      {{"-kfoo"}, 0, "zel.cfg", "zel.com", true, false},
      {{"-k", "-k"}, 0, "zel.cfg", "zel.com", true, false},
      {{"zel.cfg", "-k"}, 0, "zel.cfg", "-k", false, false},  // an option after a name is a name
      {{"-?"}, 6, "", "", false, false},
      {{"/?", "zel.cfg"}, 6, "", "", false, false},
      {{"-k", "-?"}, 6, "", "", false, false},
      {{"-x"}, 6, "", "", false, true},
      {{"/z"}, 6, "", "", false, true},
      {{"-"}, 0, "-", "zel.com", false, false},  // standard input
      {{"/"}, 6, "", "", false, true},
      {{"/home/u/zel.cfg", "/home/u/zel.com"}, 0, "/home/u/zel.cfg", "/home/u/zel.com", false, false},
      {{"/k", "/tmp/x.cfg"}, 0, "/tmp/x.cfg", "zel.com", true, false},
      {{"/zel.cfg"}, 6, "", "", false, true},  // one slash: an option letter 'z'
      {{"-k", "-k", "-k", "-k"}, -1, "", "", false, false},
      {{"a", "b", "c", "d"}, -1, "", "", false, false},
      // Long options and their values do not count among the three.
      {{"--backup", "--output", "new.com", "-k", "a", "b"}, 0, "a", "b", true, false},
      {{"--backup", "-k", "a", "b", "c"}, -1, "", "", false, false},
      {{"--", "-k", "-x"}, 0, "-k", "-x", false, false},
      {{"--", "-"}, 0, "-", "zel.com", false, false},
      {{"--stdin-name=sub/my.cfg", "-", "z.com"}, 0, "sub/my.cfg", "z.com", false, false},
      {{"--stdin-name", "my.cfg", "-k", "-"}, 0, "my.cfg", "zel.com", true, false},
      {{"--foo"}, 6, "", "", false, true, "zelcust: unrecognized option '--foo'\n"},
      {{"-k", "--output"}, 6, "", "", false, true, "zelcust: option '--output' requires a value\n"},
      {{"--depfile="}, 6, "", "", false, true, "zelcust: option '--depfile' requires a value\n"},
      {{"--check=yes"}, 6, "", "", false, true, "zelcust: option '--check' takes no value\n"},
      {{"--warn=no-such"}, 6, "", "", false, true, "zelcust: option '--warn' does not know the value 'no-such'\n"},
      {{"-?", "--foo"}, 6, "", "", false, false},  // each in its turn
      // Up to "--", a long option is one wherever it stands; a one-letter
      // option after a name is a name.
      {{"a.cfg", "--backup"}, 0, "a.cfg", "zel.com", false, false},
      {{"a.cfg", "b.com", "--x"}, 6, "", "", false, true, "zelcust: unrecognized option '--x'\n"},
      {{"a.cfg", "--", "--check"}, 0, "a.cfg", "--check", false, false},
      {{"a.cfg", "./--x"}, 0, "a.cfg", "./--x", false, false},
      {{"a.cfg", "b.com", "--output", "c.com", "-k"}, 0, "a.cfg", "b.com", false, false},
      {{"--", "a.cfg", "--check"}, 0, "a.cfg", "--check", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    StringConsole out, err;
    int status = 0;
    RunSettings settings;
    try {
      settings = read(c.args, out, err);
    } catch (const Fault& stop) {
      status = static_cast<int>(stop.status);
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(err.text(), c.err);
    if (status == 0) {
      EXPECT_EQ(settings.input, c.input);
      EXPECT_EQ(settings.target, c.target);
      EXPECT_EQ(settings.key_list, c.key_list);
      EXPECT_EQ(settings.from_stdin, c.args.end() != std::find(c.args.begin(), c.args.end(), "-"));
      EXPECT_EQ(out.text(), format(sjis(Text::kInputFile), {c.input}) +
                                format(sjis(Text::kOutputFile), {settings.written()}));
    } else if (status == 6) {
      std::string expected = c.bad_parameter ? std::string(sjis(Text::kBadParameter)) + "\n" : "";
      EXPECT_EQ(out.text(), expected + usage());
    } else {
      EXPECT_EQ(out.text(), std::string(sjis(Text::kShortUsage1)) + std::string(sjis(Text::kShortUsage2)));
    }
  }
}

TEST(CommandLine, LongOptionsSetTheRun) {
  StringConsole out, err;
  RunSettings s = read({"--check", "--backup", "--in-place", "--output=o.com", "--depfile", "d.mk", "x.cfg"}, out, err);
  EXPECT_TRUE(s.check);
  EXPECT_TRUE(s.backup);
  EXPECT_TRUE(s.in_place);
  EXPECT_EQ(s.output, "o.com");
  EXPECT_EQ(s.depfile, "d.mk");
  EXPECT_EQ(s.written(), "o.com");
  // A check writes nothing, so it names no output file.
  EXPECT_EQ(out.text(), format(sjis(Text::kInputFile), {"x.cfg"}));

  // --warn takes a name with or without its W-, or no- before it.
  const CommandLine warned = parse_command_line({"--warn=no-stray-endif", "--warn", "no-W-line-cut", "--warn=line-cut"});
  EXPECT_EQ(warned.options, std::vector<std::string>{});
  EXPECT_TRUE(warned.warnings.off.test(static_cast<size_t>(Warning::stray_endif)));
  EXPECT_FALSE(warned.warnings.off.test(static_cast<size_t>(Warning::line_cut)));  // on again
  EXPECT_EQ((warned.warnings.off ^ warnings_off_by_default()).count(), 1u);
  // "unused" turns on every warning of a name never named; each is off
  // unless asked for.
  const CommandLine unused = parse_command_line({"--warn=unused", "--warn=no-unused-def"});
  for (Warning w : kUnusedNameWarnings)
    EXPECT_EQ(unused.warnings.off.test(static_cast<size_t>(w)), w == Warning::unused_def) << warning_id(w);
  EXPECT_TRUE(parse_command_line({}).warnings.off.test(static_cast<size_t>(Warning::unused_label)));

  EXPECT_EQ(parse_command_line({"-x", "--help", "a", "b", "c", "d"}).request, CommandLine::Request::help);
  EXPECT_EQ(parse_command_line({"--version", "--help"}).request, CommandLine::Request::version);
  // A long option counts after a file name too; after "--" nothing is one.
  EXPECT_EQ(parse_command_line({"a", "--help"}).request, CommandLine::Request::help);
  EXPECT_EQ(parse_command_line({"--", "--help"}).request, CommandLine::Request::run);
  EXPECT_EQ(parse_command_line({"a", "--", "--help"}).request, CommandLine::Request::run);
  const CommandLine late = parse_command_line({"a.cfg", "b.com", "--backup", "--input-charset=utf-8"});
  EXPECT_TRUE(late.backup);
  EXPECT_EQ(late.input_charset, InputCharset::utf8);
  EXPECT_EQ(parse_command_line({"--input-charset=auto"}).input_charset, InputCharset::automatic);
  EXPECT_EQ(late.names, (std::vector<std::string>{"a.cfg", "b.com"}));
}

TEST(CommandLine, LongNamesAreKeptWhole) {
  StringConsole out, err;
  std::string name(300, 'n');
  RunSettings s = read({name, name + ".com"}, out, err);
  EXPECT_EQ(s.input, name);
  EXPECT_EQ(s.target, name + ".com");
}

}  // namespace
}  // namespace zel
