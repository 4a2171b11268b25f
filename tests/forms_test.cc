// SPDX-License-Identifier: MIT
// The diagnostic forms, the language, the warnings and the summaries of a
// run, through the sinks and through the zelcust binary.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/console.h"
#include "base/format.h"
#include "base/messages.h"
#include "driver/diagnostic_forms.h"
#include "test_support.h"

namespace zel {
namespace {

using test::BinaryRun;
using test::have;
using test::read_file;
using test::run_binary;
using test::run_shell;
using test::TempDir;
using test::write_file;

// `name`: a text that outlives the position.
SourcePosition at(std::string_view name, int line) {
  SourcePosition p;
  p.name = name;
  p.line = line;
  // The path stays unset, and the forms then show the name in its place.
  return p;
}

// Walks the codes and warnings by number, so a newly added one is checked without a change here.
// Errors start at 1 because 0 is Error::none, which the warnings below pass in place of a code.
TEST(Forms, EveryCodeAndWarningHasItsGnuAndJsonLine) {
  for (int code = 1; code < kErrorCodeCount; ++code) {
    SCOPED_TRACE(code);
    const Error e = static_cast<Error>(code);
    StringConsole gnu, json;
    GnuSink(gnu, Lang::en).emit({Severity::error, e, Warning{}, "w"}, at("f.cfg", 40001));
    JsonSink(json, Lang::en).emit({Severity::error, e, Warning{}, "w"}, at("f.cfg", 40001));
    EXPECT_EQ(gnu.text(), "f.cfg:40001: error: " + std::string(error_message(e, Lang::en)) + " 'w' [E" +
                              std::to_string(code) + "]\n");
    EXPECT_EQ(json.text(), "{\"kind\":\"diagnostic\",\"file\":\"f.cfg\",\"file_as_written\":\"f.cfg\",\"line\":40001,"
                           "\"severity\":\"error\",\"code\":" + std::to_string(code) + ",\"name\":\"" +
                               std::string(error_name(e)) + "\",\"number\":" + std::to_string(code) + ",\"message\":\"" +
                               std::string(error_message(e, Lang::en)) + "\",\"word\":\"w\",\"includes\":[]}\n");
    // The expected lines above are built with error_message itself and would match an empty
    // message too, so this is checked apart.
    EXPECT_FALSE(error_message(e, Lang::en).empty());
  }
  for (int w = 0; w < kWarningCount; ++w) {
    const Warning warning = static_cast<Warning>(w);
    SCOPED_TRACE(warning_id(warning));
    EXPECT_TRUE(warning_id(warning).starts_with("W-"));
    // find_warning must be the inverse of warning_id: looking up the id of warning w gives w
    // again.
    EXPECT_EQ(find_warning(warning_id(warning)), w);
    StringConsole gnu, json;
    // With an empty word the gnu line has no quoted part at all, not an empty pair of quotes.
    GnuSink(gnu, Lang::en).emit({Severity::warning, Error::none, warning, ""}, at("f.cfg", 3));
    JsonSink(json, Lang::en).emit({Severity::warning, Error::none, warning, ""}, at("f.cfg", 3));
    EXPECT_EQ(gnu.text(), "f.cfg:3: warning: " + std::string(warning_message(warning, Lang::en)) + " [" +
                              std::string(warning_id(warning)) + "]\n");
    // A warning has its id, a string, as its code, where an error has a number.
    EXPECT_NE(json.text().find(",\"code\":\"" + std::string(warning_id(warning)) + "\",\"name\":\"" +
                               std::string(warning_name(warning)) + "\""),
              std::string::npos)
        << json.text();
  }
}

TEST(Forms, IncludesCallsAndBytesThatDoNotConvert) {
  // Files named as written and opened under other paths: the gnu form
  // names the paths, which an editor can open.
  SourcePosition p = at("keys.cfg", 5);
  p.path = "conf/keys.cfg";
  const std::vector<SourceSite> chain = {{"sub.cfg", 2, "conf/sub.cfg"}, {"conf/zel.cfg", 9}};
  p.includes = chain;
  // The position itself is the line inside the body; the place of the call goes into a note behind
  // the error in the gnu form and into the call object in JSON.
  p.call = SourceSiteView{"conf/zel.cfg", 12, "conf/zel.cfg"};
  p.body = "confirm";
  StringConsole gnu, json;
  GnuSink(gnu, Lang::en).emit({Severity::error, Error::unknown_key, Warning{}, "enterr"}, p);
  EXPECT_EQ(gnu.text(),
            "In file included from conf/sub.cfg:2:\n"
            "In file included from conf/zel.cfg:9:\n"
            "conf/keys.cfg:5: error: unknown key name 'enterr' [E2]\n"
            "conf/zel.cfg:12: note: in the body of %confirm, called here\n");
  // A word in Shift_JIS becomes UTF-8; a byte that is none is U+FFFD, the
  // raw bytes beside it.
  JsonSink(json, Lang::ja).emit({Severity::error, Error::unknown_key, Warning{}, "\x95\x5C\xFF"}, p);
  // The bytes 95 5C are one Shift_JIS character whose second byte is the code of a backslash. The
  // word has to be converted before it is escaped, or that byte would be escaped by itself and the
  // character lost.
  EXPECT_NE(json.text().find("\"word\":\"表\xEF\xBF\xBD\",\"word_bytes\":\"955cff\""), std::string::npos)
      << json.text();
  EXPECT_NE(json.text().find("\"message\":\"キー設定が異常です。\""), std::string::npos) << json.text();
  // JSON carries both.
  EXPECT_TRUE(json.text().starts_with("{\"kind\":\"diagnostic\",\"file\":\"conf/keys.cfg\",\"file_as_written\":\"keys.cfg\",\"line\":5,"))
      << json.text();
  EXPECT_NE(json.text().find("\"includes\":[{\"file\":\"conf/sub.cfg\",\"file_as_written\":\"sub.cfg\",\"line\":2},"
                             "{\"file\":\"conf/zel.cfg\",\"file_as_written\":\"conf/zel.cfg\",\"line\":9}]"),
            std::string::npos)
      << json.text();
  EXPECT_NE(json.text().find("\"call\":{\"file\":\"conf/zel.cfg\",\"file_as_written\":\"conf/zel.cfg\",\"line\":12,"
                             "\"name\":\"confirm\"}"),
            std::string::npos);
  // JSON escapes what it must.
  EXPECT_EQ(json_string("a\"b\\c\n"), "\"a\\\"b\\\\c\\u000a\"");
}

// The folder holds no program file: a run with --check compiles and reports without one.
TEST(Forms, GnuAndJsonNameTheFilesAsOpenedTheClassicFormAsWritten) {
  // Compiled from the folder above: keys.cfg is found beside conf/zel.cfg.
  TempDir dir;
  std::filesystem::create_directory(dir.file("conf"));
  write_file(dir.file("conf/zel.cfg"), "#include,keys.cfg\n*FOO\n");
  write_file(dir.file("conf/keys.cfg"), "*MACRO\n>a=[nokey]\nbeep\n");
  BinaryRun gnu = run_binary(dir, "--diagnostics=gnu --lang=en --check conf/zel.cfg");
  EXPECT_EQ(gnu.status, 1);
  // The line number 2 is that of the label in keys.cfg; the line before it tells which #include
  // led there.
  EXPECT_NE(gnu.errors.find("In file included from conf/zel.cfg:1:\nconf/keys.cfg:2: error: unknown key name"),
            std::string::npos)
      << gnu.errors;
  EXPECT_NE(gnu.errors.find("conf/zel.cfg:2: error: unknown section '*FOO'"), std::string::npos) << gnu.errors;
  BinaryRun json = run_binary(dir, "--diagnostics=json --lang=en --check conf/zel.cfg");
  EXPECT_NE(json.errors.find("{\"kind\":\"diagnostic\",\"file\":\"conf/keys.cfg\",\"file_as_written\":\"keys.cfg\",\"line\":2,"),
            std::string::npos)
      << json.errors;
  BinaryRun classic = run_binary(dir, "--check conf/zel.cfg");
  // The first pass reports only the unknown section. The second reports the key name in the
  // included file and then the section again, which makes three entries for two faults.
  EXPECT_EQ(test::diagnostics_of(classic.output),
            (std::vector<std::string>{"conf/zel.cfg:2:unknown_section", "keys.cfg:2:unknown_key",
                                      "conf/zel.cfg:2:unknown_section"}));
}

// The fault is in the body, so the include lines have to be those of the file that holds the body,
// not of the file that calls it. The second search begins with the end of the preceding note, so
// an include line placed between the two would make it fail.
TEST(Forms, ABodyLineAtFaultHasTheIncludeLinesOfItsOwnFile) {
  // One body defined in an included file and called from the top, one
  // defined at the top and called from an included file.
  TempDir dir;
  write_file(dir.file("zel.cfg"),
             "#include,defs.cfg\n#def,top\n#bad\n#enddef\n*MACRO\n>a\n%deep\n#include,calls.cfg\n");
  write_file(dir.file("defs.cfg"), "#def,deep\n#worse\n#enddef\n");
  write_file(dir.file("calls.cfg"), "%top\n");
  const BinaryRun r = run_binary(dir, "--diagnostics=gnu --lang=en --check zel.cfg");
  EXPECT_NE(r.errors.find("In file included from zel.cfg:1:\ndefs.cfg:2: error: malformed or unknown directive "
                          "'#worse' [E10]\nzel.cfg:7: note: in the body of %deep, called here\n"),
            std::string::npos)
      << r.errors;
  // No include line before it: zel.cfg is included from nowhere.
  EXPECT_NE(r.errors.find("called here\nzel.cfg:3: error: malformed or unknown directive '#bad' [E10]\ncalls.cfg:1: "
                          "note: in the body of %top, called here\n"),
            std::string::npos)
      << r.errors;
}

// Expects a note for sections, macro labels, menu labels and #def names alike.
TEST(Forms, AMisspeltNameGetsTheNearestAsANote) {
  TempDir dir;
  // Names of the tables, and the configuration's own labels and bodies
  // (from any of its files); a name too far from every one gets none.
  write_file(dir.file("zel.cfg"),
             "*MACRO\n>view=[f1]\n    jump,veiw\n    jump,qqqq\n#include,k.cfg\n");
  write_file(dir.file("def.cfg"), "#def,confirm\n#enddef\n%confirn\n");
  // The menu label tools is defined below its use and in another file than the first labels, so
  // the suggestion must draw on names collected from the whole configuration.
  write_file(dir.file("k.cfg"), "    menu,tols\n*MENU\n>tools=1,1,1,T\n*COLR\n");
  const BinaryRun gnu = run_binary(dir, "--check --diagnostics=gnu --lang=en zel.cfg");
  // Five errors from four faults: *COLR is reported once by each pass, while veiw, qqqq and tols
  // are reported by the second alone. The notes are not counted, and qqqq gets none.
  EXPECT_EQ(gnu.errors,
            "In file included from zel.cfg:5:\n"  // both passes read the headers
            "k.cfg:4: error: unknown section '*COLR' [E4]\n"
            "k.cfg:4: note: did you mean '*COLOR'?\n"
            "zel.cfg:3: error: undefined macro label 'veiw' [E11]\n"
            "zel.cfg:3: note: did you mean 'view'?\n"
            "zel.cfg:4: error: undefined macro label 'qqqq' [E11]\n"
            "In file included from zel.cfg:5:\n"
            "k.cfg:1: error: undefined menu label 'tols' [E17]\n"
            "k.cfg:1: note: did you mean 'tools'?\n"
            "In file included from zel.cfg:5:\n"
            "k.cfg:4: error: unknown section '*COLR' [E4]\n"
            "k.cfg:4: note: did you mean '*COLOR'?\n"
            "5 errors, 0 warnings.\n");
  // A call of an undefined body ends the compile, so the error appears once although unknown
  // sections appear twice.
  EXPECT_EQ(run_binary(dir, "--check --diagnostics=gnu --lang=en def.cfg").errors,
            "def.cfg:3: error: no #def of this name 'confirn' [E21]\n"
            "def.cfg:3: note: did you mean 'confirm'?\n"
            "1 error, 0 warnings.\n");
  const BinaryRun json = run_binary(dir, "--check --diagnostics=json --lang=en zel.cfg");
  // In JSON the suggestion is a field of the diagnostic's own record, not a record of its own as
  // the gnu note is a line of its own.
  EXPECT_NE(json.errors.find("\"word\":\"veiw\",\"suggestion\":\"view\""), std::string::npos) << json.errors;
  // The classic form on standard output stays as it is.
  const BinaryRun classic = run_binary(dir, "--check zel.cfg");
  // The misspelling veiw does not contain view, so any hit would come from a suggestion.
  EXPECT_EQ(classic.output.find("view"), std::string::npos);
  EXPECT_EQ(classic.errors.find("view"), std::string::npos);
}

// All three forms name the warning behind the error, so that a user can tell which one to turn
// off, and the run fails with status 1 though it has no error of its own.
TEST(Forms, UnderWerrorAWarningIsShownAsAnErrorThatNamesIt) {
  TempDir dir;
  write_file(dir.file("zel.cfg"), "*TREEDIR\n#endif\n");
  const BinaryRun classic = run_binary(dir, "--werror --lang=en --check zel.cfg");
  EXPECT_EQ(classic.status, 1);
  EXPECT_TRUE(classic.errors.starts_with("Error zel.cfg 2:#endif without #if [-Werror=W-stray-endif]\n"))
      << classic.errors;
  const BinaryRun gnu = run_binary(dir, "--werror --lang=en --diagnostics=gnu --check zel.cfg");
  EXPECT_TRUE(gnu.errors.starts_with("zel.cfg:2: error: #endif without #if [-Werror=W-stray-endif]\n")) << gnu.errors;
  const BinaryRun json = run_binary(dir, "--werror --diagnostics=json --check zel.cfg");
  // The code stays the warning's id; only the severity changes, and the werror field tells why.
  EXPECT_NE(json.errors.find("\"severity\":\"error\",\"werror\":true,\"code\":\"W-stray-endif\""),
            std::string::npos)
      << json.errors;
  // Without it, a warning as ever.
  const BinaryRun plain = run_binary(dir, "--lang=en --diagnostics=gnu --check zel.cfg");
  EXPECT_TRUE(plain.errors.starts_with("zel.cfg:2: warning: #endif without #if [W-stray-endif]\n")) << plain.errors;
}

// A configuration with faults in an #include and in a replayed body.
struct Faulty {
  TempDir dir;
  Faulty() {
    write_file(dir.file("zel.cfg"), "#include,keys.cfg\n*MACRO\n#def,x\n>b=[nokey]\n#enddef\n%x\n*FOO\n");
    // Behind the key list %x is the help text of the label, not a call of the body x.
    write_file(dir.file("keys.cfg"), "*MACRO\n>a=[enterr]%x\nbeep\nbeeep\n");
    write_file(dir.file("zel.com"), test::standin_head());
  }
};

TEST(Forms, GnuLinesOnStandardErrorAndStandardOutputWithoutErrors) {
  Faulty f;
  // Texts on standard error in Shift_JIS: a locale that is not UTF-8.
  BinaryRun classic = run_shell(f.dir, "LC_ALL=C " + test::kZelcust + " zel.cfg zel.com");
  // Each run in this test fails, so zel.com stays the same and the same pair of files can be used
  // again for every form.
  BinaryRun gnu = run_binary(f.dir, "--diagnostics=gnu --lang=en zel.cfg zel.com");
  EXPECT_EQ(gnu.status, 1);
  EXPECT_EQ(gnu.errors,
            "zel.cfg:7: error: unknown section '*FOO' [E4]\n"
            "In file included from zel.cfg:1:\n"
            "keys.cfg:2: error: unknown key name 'enterr' [E2]\n"
            "keys.cfg:2: note: did you mean 'enter'?\n"
            "In file included from zel.cfg:1:\n"
            "keys.cfg:4: error: unknown macro command 'beeep' [E3]\n"
            "keys.cfg:4: note: did you mean 'beep'?\n"
            "zel.cfg:4: error: unknown key name 'nokey' [E2]\n"
            "zel.cfg:6: note: in the body of %x, called here\n"
            "zel.cfg:7: error: unknown section '*FOO' [E4]\n"
            "5 errors, 0 warnings; [ zel.com ] was not changed.\n");
  // Standard output keeps everything but the Error lines.
  std::string kept;
  // Builds the output expected of the other forms: the classic output line by line, without the
  // lines that begin with "Error ".
  for (size_t start = 0; start < classic.output.size();) {
    const size_t end = classic.output.find('\n', start) + 1;
    if (!classic.output.substr(start).starts_with("Error ")) kept += classic.output.substr(start, end - start);
    start = end;
  }
  // Runs without --lang=en, as the kept lines come from a run in Japanese and would not match
  // English texts.
  BinaryRun gnu_ja = run_binary(f.dir, "--diagnostics=gnu zel.cfg zel.com");
  EXPECT_EQ(gnu_ja.output, kept);
  // The counts are formatted first and then put into the summary: five errors, no warnings and the
  // name of the target. Nothing else may be on standard error, as the classic form prints its
  // errors on standard output.
  EXPECT_EQ(classic.errors, format(sjis(Text::kSummaryFailed),
                                   {format(sjis(Text::kErrorCount), {5}), format(sjis(Text::kWarningCount), {0}),
                                    "zel.com"}));

  BinaryRun json = run_binary(f.dir, "--diagnostics=json zel.cfg zel.com");
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.output, kept);
  size_t lines = 0;
  // Each record ends in a brace and a line feed. The braces of nested objects are followed by
  // other characters, so they are not counted.
  for (size_t p = 0; (p = json.errors.find("}\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 6u);  // five diagnostics and the summary, one object a line
  EXPECT_TRUE(json.errors.ends_with("\"status\":1,\"errors\":5,\"warnings\":0,\"written\":false}\n")) << json.errors;

  // A fatal stop from a line names that line.
  write_file(f.dir.file("zel.cfg"), "*TREEDIR\n#include,none.cfg\n");
  BinaryRun fatal = run_binary(f.dir, "--diagnostics=gnu --lang=en zel.cfg zel.com");
  EXPECT_EQ(fatal.status, 4);
  // The missing file stops the first pass, so no second pass is announced. Standard output has the
  // short classic text; the position and the system's reason are on standard error only.
  EXPECT_EQ(fatal.output.substr(fatal.output.rfind("[ Path 1 ]")), "[ Path 1 ]\nFile not found[none.cfg]\n");
  // A fatal stop has no summary line behind it in the gnu form; the JSON form below does have one.
  EXPECT_EQ(fatal.errors, "zel.cfg:2: error: File not found[none.cfg]: No such file or directory [fatal]\n");
}

// Each line of standard error of a run in a form for tools.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t lf = text.find('\n', at);
    // For a last line without a line feed, lf is npos and the length far too large; substr then
    // cuts at the end of the text. An empty text gives no lines.
    lines.push_back(text.substr(at, lf - at));
    at = lf == std::string::npos ? text.size() : lf + 1;
  }
  return lines;
}

// The columns count from 1 and the end column is the first one behind the word, so the end less
// the start is the width in the line as read. That can differ from the length of the word
// reported.
TEST(Forms, JsonRecordsSayTheirKindAndWhereTheWordIs) {
  TempDir dir;
  write_file(dir.file("zel.cfg"), test::sjis_of("*MACRO\n>a=[f1]\n  beeep\n>b=[no key]\nbeep\n#string,k=nokey\n"
                                                ">c=['k']\nbeep\n#def,x\n>d=[ badkey ]\n#enddef\n%x\n"
                                                "*TREEDIR\nC=\"表示\":*FOO\n#def,zz\n"));
  const BinaryRun r = run_binary(dir, "--check --diagnostics=json --lang=en zel.cfg");
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> records = lines_of(r.errors);
  // The columns in bytes of the line as read and in characters, each end
  // behind the word: past blanks, across the blank that cleaning drops, on
  // a #string reference for a word of its value, on the body's line for a
  // replayed body, and past two double-byte characters.
  const struct {
    const char* line;
    const char* columns;
  } cases[] = {
      {"\"line\":3,", "\"word\":\"beeep\",\"suggestion\":\"beep\",\"byte_column\":3,\"byte_end_column\":8,\"column\":3,\"end_column\":8,"},
      {"\"line\":4,", "\"word\":\"nokey\",\"byte_column\":5,\"byte_end_column\":11,\"column\":5,\"end_column\":11,"},
      {"\"line\":7,", "\"word\":\"nokey\",\"byte_column\":5,\"byte_end_column\":8,\"column\":5,\"end_column\":8,"},
      {"\"line\":10,", "\"word\":\"badkey\",\"byte_column\":6,\"byte_end_column\":12,\"column\":6,\"end_column\":12,"},
      {"\"line\":14,", "\"word\":\"*FOO\",\"byte_column\":10,\"byte_end_column\":14,\"column\":8,\"end_column\":12,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    bool found = false;
    for (const std::string& record : records)
      found = found || (record.find(c.line) != std::string::npos && record.find(c.columns) != std::string::npos);
    EXPECT_TRUE(found) << r.errors;
  }
  for (const std::string& record : records) {
    EXPECT_TRUE(record.starts_with("{\"kind\":\"")) << record;
    if (record.find("\"severity\":\"error\"") != std::string::npos) {
      // The number field goes with errors; a warning turned up here has no such field to look for.
      EXPECT_NE(record.find("\"number\":"), std::string::npos) << record;
    }
    // A word the compiler made, not one of the line's: no columns.
    if (record.find("\"word\":\"zz\"") != std::string::npos) {
      EXPECT_EQ(record.find("column"), std::string::npos) << record;
    }
  }
  EXPECT_NE(r.errors.find("\"line\":10,\"severity\":\"error\",\"code\":2,\"name\":\"unknown_key\",\"number\":2,"),
            std::string::npos)
      << r.errors;
  // Six errors: beeep, the three key names, and *FOO once in each pass. The one warning is that of
  // the unclosed #def on the last line.
  EXPECT_EQ(records.back(), "{\"kind\":\"summary\",\"schema\":1,\"program\":\"zelcust\",\"version\":\"" ZEL_VERSION
                            "\",\"status\":1,\"errors\":6,\"warnings\":1,\"written\":false}");

  // A word as written (a number's), and a reference to no #string, found
  // while its line is substituted.
  write_file(dir.file("zel.cfg"), "*COLOR\nframe= 1x \n*TREEDIR\nA=x'nostr'\n");
  const std::string asis = run_binary(dir, "--check --diagnostics=json --lang=en zel.cfg").errors;
  // In "frame= 1x " the word starts at byte 8, behind the blank, and ends before the trailing one,
  // at 10.
  EXPECT_NE(asis.find("\"code\":\"W-number\",\"name\":\"number\",\"message\":\"not a decimal number from 0 to "
                      "65535\",\"word\":\"1x\",\"byte_column\":8,\"byte_end_column\":10,"),
            std::string::npos)
      << asis;
  // For a reference to no #string the columns cover the name without its quotes: in A=x'nostr' it
  // runs from 5 to 10.
  EXPECT_NE(asis.find("\"word\":\"nostr\",\"byte_column\":5,\"byte_end_column\":10,"), std::string::npos) << asis;

  // A statement behind an #include on its line is read at the included
  // file's line 0: its word is no word of that file's lines.
  write_file(dir.file("zel.cfg"), "*TREEDIR\n#include,sub.cfg:*FOO\n");
  write_file(dir.file("sub.cfg"), "*TREEDIR\nA=x\n");
  const std::string behind = run_binary(dir, "--check --diagnostics=json --lang=en zel.cfg").errors;
  EXPECT_NE(behind.find("\"line\":0,"), std::string::npos) << behind;
  // The search covers the whole of standard error, which works because the section behind the
  // #include is the only fault here.
  EXPECT_EQ(behind.find("column"), std::string::npos) << behind;

  // The call of a body that no #def defines, which ends the compile.
  write_file(dir.file("zel.cfg"), "*MACRO\n  %none\n");
  const BinaryRun call = run_binary(dir, "--check --diagnostics=json --lang=en zel.cfg");
  // The columns leave out the percent sign: behind two blanks it stands in column 3, and the name
  // runs from 4 to 8.
  EXPECT_NE(call.errors.find("\"line\":2,\"severity\":\"error\",\"code\":21,\"name\":\"undefined_def\",\"number\":21,"
                             "\"message\":\"no #def of this name\",\"word\":\"none\",\"byte_column\":4,"
                             "\"byte_end_column\":8,\"column\":4,\"end_column\":8,"),
            std::string::npos)
      << call.errors;
  // A word of a line substituted before a #string of the same line changed
  // the values (pass 1): no columns rather than wrong ones; pass 2 keeps
  // the values pass 1 ended with.
  write_file(dir.file("zel.cfg"), "#string,k=*FOO\n'k':#string,k=*LONGER:'k'\n");
  // Two references on one line and two passes give four errors, and the summary is the fifth
  // record. In the first pass both references were replaced before the #string between them took
  // effect, so both read *FOO.
  const std::vector<std::string> redefined =
      lines_of(run_binary(dir, "--check --diagnostics=json --lang=en zel.cfg").errors);
  ASSERT_EQ(redefined.size(), 5u);
  EXPECT_NE(redefined[0].find("\"word\":\"*FOO\",\"byte_column\":1,\"byte_end_column\":4,"), std::string::npos);
  // The word is followed directly by the includes field, which shows that the columns were left
  // out.
  EXPECT_NE(redefined[1].find("\"word\":\"*FOO\",\"includes\""), std::string::npos) << redefined[1];
  // In the second pass k has the value *LONGER from the start of the line, so the second reference
  // can be placed again: its quotes span bytes 23 to 26.
  EXPECT_NE(redefined[3].find("\"word\":\"*LONGER\",\"byte_column\":23,\"byte_end_column\":26,"), std::string::npos)
      << redefined[3];

  // A fatal stop: its name and the #include lines that lead to it; the
  // summary behind it.
  write_file(dir.file("zel.cfg"), "*TREEDIR\n#include,sub.cfg\n");
  write_file(dir.file("sub.cfg"), "\n#include,none.cfg\n");
  const BinaryRun fatal = run_binary(dir, "--check --diagnostics=json --lang=en zel.cfg");
  EXPECT_EQ(fatal.status, 4);
  // The stop has a record of its own kind and is not counted as an error: the summary has errors 0
  // with status 4.
  EXPECT_EQ(fatal.errors,
            "{\"kind\":\"fatal\",\"file\":\"sub.cfg\",\"file_as_written\":\"sub.cfg\",\"line\":2,\"severity\":\"fatal\","
            "\"name\":\"file_not_found\",\"message\":\"File not found[none.cfg]: No such file or directory\","
            "\"includes\":[{\"file\":\"zel.cfg\",\"file_as_written\":\"zel.cfg\",\"line\":2}]}\n"
            "{\"kind\":\"summary\",\"schema\":1,\"program\":\"zelcust\",\"version\":\"" ZEL_VERSION
            "\",\"status\":4,\"errors\":0,\"warnings\":0,\"written\":false}\n");
  EXPECT_EQ(run_binary(dir, "--check --diagnostics=gnu --lang=en zel.cfg").errors,
            "In file included from zel.cfg:2:\n"
            "sub.cfg:2: error: File not found[none.cfg]: No such file or directory [fatal]\n");

  // A run that writes with a warning: every line of standard error is a
  // record.
  write_file(dir.file("zel.cfg"), "*TREEDIR\n#endif\n");
  write_file(dir.file("zel.com"), test::standin_head());
  const BinaryRun written = run_binary(dir, "--diagnostics=json zel.cfg zel.com");
  EXPECT_EQ(written.status, 0);
  const std::vector<std::string> lines = lines_of(written.errors);
  // One warning and the summary. The line that the other forms print for a written file must not
  // appear, since a tool reads each line as JSON.
  ASSERT_EQ(lines.size(), 2u) << written.errors;
  EXPECT_TRUE(lines[0].starts_with("{\"kind\":\"diagnostic\",")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("\"status\":0,\"errors\":0,\"warnings\":1,\"written\":true}")) << lines[1];
  // The status as the shell sees it, also for a stop of the command line.
  const BinaryRun usage = run_binary(dir, "--diagnostics=json a b c d");
  EXPECT_EQ(usage.status, 255);
  EXPECT_TRUE(usage.errors.ends_with("\"status\":255,\"errors\":0,\"warnings\":0,\"written\":false}\n"))
      << usage.errors;
}

// Runs the SARIF multitool's validator on a log; its findings, or why it
// could not run.
std::string sarif_findings(const TempDir& dir, const std::string& log) {
  write_file(dir.file("log.sarif"), log);
  // A test may call this more than once in one folder, so the result of an earlier log is removed
  // first.
  std::filesystem::remove(dir.file("checked.sarif"));
  const BinaryRun v = run_shell(dir, "sarif-multitool validate log.sarif -o checked.sarif");
  // Both the status and the closing words are asked for. The text returned is never empty on
  // failure, so a caller that compares with "" fails instead of taking a broken validator for a
  // log without findings.
  if (v.status != 0 || v.output.find("Analysis completed successfully") == std::string::npos)
    return "the validator failed: " + v.output + v.errors;
  std::string findings;
  // Keeps the validator's errors only; its other remarks on the log do not count as findings.
  for (const std::string& line : lines_of(v.output))
    if (line.find(": error ") != std::string::npos) findings += line + "\n";
  return findings;
}

TEST(Forms, SarifLogPassesTheValidator) {
  if (!have("sarif-multitool"))
    GTEST_SKIP() << "sarif-multitool is not installed (.ci/run installs @microsoft/sarif-multitool from the npm "
                    "registry)";
  TempDir dir;
  // The blank in the folder name checks that the log writes paths as URIs: it has to appear as %20
  // there, but stay a blank in the plain message text.
  std::filesystem::create_directory(dir.file("my conf"));
  write_file(dir.file("my conf/zel.cfg"),
             "#include,keys.cfg\n#def,x\n>d=[ badkey ]\n#enddef\n*MACRO\n%x\n*FOO\n#endif\n");
  write_file(dir.file("my conf/keys.cfg"), "*MACRO\n>a=[nokey]\nbeep\n");
  // The inner quotes are for the shell that runs the command. --stats adds lines of the run
  // itself, which must end up inside the log and not beside it.
  const BinaryRun r = run_binary(dir, "--check --stats --diagnostics=sarif --lang=en 'my conf/zel.cfg'");
  EXPECT_EQ(r.status, 1);
  // One log, and nothing else on standard error: the run's own lines are in
  // it.
  ASSERT_EQ(lines_of(r.errors).size(), 1u) << r.errors;
  EXPECT_EQ(sarif_findings(dir, r.errors), "");
  const struct {
    const char* what;
    // Parts of the log, each searched by itself. The first shows that a rule's index is its code
    // less one, as code 0 is no rule: E2 has index 1.
    const char* text;
  } expected[] = {
      {"an error in an included file, its include line related",
       "{\"ruleId\":\"E2\",\"ruleIndex\":1,\"level\":\"error\",\"message\":{\"text\":\"unknown key name 'nokey'\"},"
       "\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":\"my%20conf/keys.cfg\",\"uriBaseId\":"
       "\"%SRCROOT%\"},\"region\":{\"startLine\":2,\"startColumn\":5,\"endColumn\":10}}}],\"relatedLocations\":[{\"id\":"
       "0,\"physicalLocation\":{\"artifactLocation\":{\"uri\":\"my%20conf/zel.cfg\",\"uriBaseId\":\"%SRCROOT%\"},"
       "\"region\":{\"startLine\":1}},\"message\":{\"text\":\"included from here\"}}]}"},
      {"a body's line, its call related", "\"region\":{\"startLine\":6}},\"message\":{\"text\":\"in the body of %x, called here\"}"},
      {"the rules", "{\"id\":\"W-line-cut\",\"name\":\"line_cut\",\"shortDescription\":{\"text\":"},
      {"the run", "\"executionSuccessful\":true,\"exitCode\":1,"},
      {"the run's own lines", "{\"level\":\"note\",\"message\":{\"text\":\"zelcust: read my conf/zel.cfg as Shift_JIS\"}}"},
      {"the tool", "\"tool\":{\"driver\":{\"name\":\"zelcust\",\"version\":\"" ZEL_VERSION "\""},
  };
  for (const auto& e : expected) EXPECT_NE(r.errors.find(e.text), std::string::npos) << e.what << "\n" << r.errors;
  // A warning's rule is behind every error's.
  EXPECT_NE(r.errors.find("{\"ruleId\":\"W-stray-endif\",\"ruleIndex\":" +
                          std::to_string(kErrorCodeCount - 1 + static_cast<int>(Warning::stray_endif)) +
                          ",\"level\":\"warning\""),
            std::string::npos);
  // Every error and warning is a rule, the last warning the last of them.
  const std::string last = std::string(warning_id(static_cast<Warning>(kWarningCount - 1)));
  const size_t rule = r.errors.find("{\"id\":\"" + last + "\"");
  ASSERT_NE(rule, std::string::npos);
  // Searched from the last warning's id on: its entry has to be followed at once by the end of the
  // rules and the start of the invocations, so no rule can come behind it.
  EXPECT_NE(r.errors.find("\"defaultConfiguration\":{\"level\":\"warning\"}}]}},\"invocations\"", rule), std::string::npos);
  size_t rules = 0;
  for (size_t at = 0; (at = r.errors.find("\"defaultConfiguration\"", at)) != std::string::npos; ++at) ++rules;
  // Each rule has exactly one default configuration, so counting these counts the rules: all error
  // codes without 0, and all warnings.
  EXPECT_EQ(rules, static_cast<size_t>(kErrorCodeCount - 1 + kWarningCount));

  // A fatal stop ends the run unsuccessfully, said at the line that names
  // the file.
  write_file(dir.file("my conf/zel.cfg"), "#include,none.cfg\n");
  const BinaryRun fatal = run_binary(dir, "--check --diagnostics=sarif --lang=en 'my conf/zel.cfg'");
  EXPECT_EQ(fatal.status, 4);
  // A log of a run that stopped early has to be as valid as a complete one.
  EXPECT_EQ(sarif_findings(dir, fatal.errors), "");
  EXPECT_NE(fatal.errors.find("\"executionSuccessful\":false,\"exitCode\":4,\"toolExecutionNotifications\":[{\"level\":"
                              "\"error\",\"message\":{\"text\":\"File not found[none.cfg]: No such file or directory\"},"
                              "\"descriptor\":{\"id\":\"file_not_found\"},\"locations\":[{\"physicalLocation\":{"
                              "\"artifactLocation\":{\"uri\":\"my%20conf/zel.cfg\",\"uriBaseId\":\"%SRCROOT%\"},"
                              "\"region\":{\"startLine\":1}}}]}]"),
            std::string::npos)
      << fatal.errors;
}

TEST(Forms, VimsDefaultErrorformatFindsEveryFault) {
  if (!have("vim")) GTEST_SKIP() << "vim is not installed";
  Faulty f;
  ASSERT_EQ(run_binary(f.dir, "--check --diagnostics=gnu --lang=en zel.cfg 2> errors.txt").status, 1);
  // Vim starts without the user's settings, reads the file with its built-in errorformat, keeps
  // the entries it recognized as valid and writes file and line of each to qf.txt. The colon's
  // quotes are escaped once more because they stand in a string inside a Vim expression.
  BinaryRun vim = run_shell(f.dir, "vim -u NONE -i NONE -N -es -c 'cgetfile errors.txt' -c "
                                   "'call writefile(map(filter(getqflist(), \"v:val.valid\"), "
                                   "\"bufname(v:val.bufnr) . \\\":\\\" . v:val.lnum\"), \"qf.txt\")' -c 'qa!'");
  EXPECT_EQ(vim.status, 0) << vim.errors;
  // Each fault, its suggestion and the call of the body; the include lines
  // only lead to them.
  EXPECT_EQ(read_file(f.dir.file("qf.txt")),
            "zel.cfg:7\nkeys.cfg:2\nkeys.cfg:2\nkeys.cfg:4\nkeys.cfg:4\nzel.cfg:4\nzel.cfg:6\nzel.cfg:7\n");
}

// The same faulty configuration is run by option, by variable and by both at once. No run changes
// the target, so the outputs can be compared whole.
TEST(Forms, EnglishEverywhere) {
  Faulty f;
  BinaryRun en = run_binary(f.dir, "--lang=en zel.cfg zel.com");
  EXPECT_TRUE(en.output.starts_with("------ ZEL Customize Utility Ver.1.6 for DOS/V ------\nInput file [ zel.cfg ]\n"))
      << en.output;
  EXPECT_NE(en.output.find("Error keys.cfg 2:unknown key name\n"), std::string::npos) << en.output;
  // Neither option nor variable: the Japanese output that --lang=ja has to restore below.
  BinaryRun env = run_binary(f.dir, "zel.cfg zel.com", ZELCUST_BINARY);
  BinaryRun by_env = run_shell(f.dir, "ZELCUST_LANG=en " + test::kZelcust + " zel.cfg zel.com");
  EXPECT_EQ(by_env.output, en.output);
  BinaryRun overridden = run_shell(f.dir, "ZELCUST_LANG=en " + test::kZelcust + " --lang=ja zel.cfg zel.com");
  // The option wins over the variable, so the English of ZELCUST_LANG leaves no trace.
  EXPECT_EQ(overridden.output, env.output);
  BinaryRun bad = run_binary(f.dir, "--lang=fr zel.cfg");
  EXPECT_EQ(bad.status, 6);
  EXPECT_NE(bad.errors.find("does not know the value 'fr'"), std::string::npos) << bad.errors;
}

TEST(Forms, WarningsGoToStandardErrorAndChangeNothingUnlessAsked) {
  TempDir dir;
  write_file(dir.file("zel.cfg"), "*TREEDIR\nCdrive = x\n#endif\n");
  write_file(dir.file("zel.com"), test::standin_head());
  BinaryRun quiet = run_binary(dir, "--no-warnings zel.cfg zel.com");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.errors, "");
  // Kept as the yardstick: warnings may be shown or hidden, but the bytes written have to be the
  // same.
  const std::string image = read_file(dir.file("zel.com"));

  // The target is reset to the bare head so that the second run starts from the same file as the
  // first.
  write_file(dir.file("zel.com"), test::standin_head());
  BinaryRun warned = run_binary(dir, "--lang=en zel.cfg zel.com other.name");
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.errors,
            "zelcust: warning: extra argument ignored 'other.name' [W-extra-argument]\n"
            "Warning zel.cfg 3:#endif without #if [W-stray-endif]\n"
            "Warning zel.cfg 2:a drive name is one letter; only the first counts 'Cdrive' [W-treedir-key]\n"
            "zel.com written; 3 warnings\n");
  EXPECT_EQ(read_file(dir.file("zel.com")), image);
  // The warnings leave standard output as it is, so both runs print the same there.
  EXPECT_EQ(warned.output, run_binary(dir, "--lang=en --no-warnings zel.cfg zel.com").output);

  // A warning can be named with or without its W- prefix. With both turned off no summary is
  // printed either.
  BinaryRun one_off = run_binary(dir, "--warn=no-treedir-key --warn=no-W-stray-endif zel.cfg zel.com");
  EXPECT_EQ(one_off.errors, "");

  write_file(dir.file("zel.com"), test::standin_head());
  BinaryRun strict = run_binary(dir, "--werror --lang=en zel.cfg zel.com");
  EXPECT_EQ(strict.status, 1);
  // Under --werror the two are still counted as warnings, with 0 errors, yet the target keeps its
  // old content.
  EXPECT_TRUE(strict.errors.ends_with("0 errors, 2 warnings; [ zel.com ] was not changed.\n")) << strict.errors;
  EXPECT_EQ(read_file(dir.file("zel.com")), test::standin_head());

  BinaryRun bad = run_binary(dir, "--warn=no-such-thing zel.cfg zel.com");
  // An unknown warning name is a fault of the command line, with the same status as an unknown
  // option.
  EXPECT_EQ(bad.status, 6);
}

TEST(Forms, WarningsOfTheFilesAroundTheConfiguration) {
  TempDir dir;
  // The name is in capitals with a backslash, while the folder below is created in small letters
  // with the file in it; the #include has to find it all the same and say so.
  write_file(dir.file("zel.cfg"), "#include,SUB\\KEYS.CFG\n");
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
  write_file(dir.file("sub/keys.cfg"), "*TREEDIR\nC=x\n");
  write_file(dir.file("zel.com"), test::standin_head());
  // Gives the program file a second name. The run puts a new file in place of zel.com, so
  // other.com goes on naming the old one, which is what the warning tells.
  ASSERT_EQ(::link(dir.file("zel.com").c_str(), dir.file("other.com").c_str()), 0);
  BinaryRun r = run_binary(dir, "--diagnostics=gnu --lang=en zel.cfg zel.com");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors,
            "zel.cfg:1: warning: file found as DOS would find it 'sub/keys.cfg' [W-dos-name]\n"
            "zelcust: warning: the program file has other names, which keep the old file 'zel.com' "
            "[W-hard-links]\n"
            "zel.com written; 2 warnings\n");
  // With --werror the program file is left before anything is written.
  write_file(dir.file("zel.cfg"), "*TREEDIR\nC=x\n");
  ::unlink(dir.file("other.com").c_str());
  // After the first run other.com was the old file and no longer linked to zel.com. It is linked
  // anew here, or the strict run would find nothing to warn about.
  ASSERT_EQ(::link(dir.file("zel.com").c_str(), dir.file("other.com").c_str()), 0);
  const std::string before = read_file(dir.file("zel.com"));
  BinaryRun strict = run_binary(dir, "--werror zel.cfg zel.com");
  // The configuration has no fault now, so the second name alone makes the run fail.
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(read_file(dir.file("zel.com")), before);
  // A run stopped this late must not leave a temporary file in the folder either.
  EXPECT_EQ(test::leftovers(dir.path()), std::vector<std::string>{});
}

TEST(Forms, TheTrueLineNumberBesideTheClassicOne) {
  TempDir dir;
  write_file(dir.file("zel.cfg"), std::string(40000, '\n') + "*FOO\n");
  BinaryRun r = run_binary(dir, "--check --diagnostics=gnu --lang=en zel.cfg");
  EXPECT_NE(r.errors.find("zel.cfg:40001: error: unknown section '*FOO' [E4]\n"), std::string::npos) << r.errors;
  BinaryRun classic = run_binary(dir, "--check zel.cfg");
  // The classic form wraps the number: 40001 - 65536 = -25535.
  EXPECT_NE(classic.output.find("Error zel.cfg -25535:"), std::string::npos);
}

// Each case sets the variables for one run and tells which charset and language must come out.
// Variables set to nothing are there to hide those of the machine that runs the tests.
TEST(Forms, TheConsoleFollowsTheLocaleByName) {
  TempDir dir;
  // An error on standard output, a warning on standard error.
  write_file(dir.file("zel.cfg"), "*TREEDIR\n#endif\n*FOO\n");
  const std::string title = "ＺＥＬ　カスタマイズユーティリティー";
  const std::string warning = "#ifのない#endifです。";
  const std::string error = "Error zel.cfg 3:項目が異常です。";
  const std::string english_title = "ZEL Customize Utility";
  const std::string english_warning = "#endif without #if";
  struct Case {
    // Assignments for the env command; an option of zelcust may follow them, as in the last case.
    const char* env;
    bool utf8;
    bool english;
  };
  const Case cases[] = {
      {"LC_ALL= LC_CTYPE= LANG=ja_JP.UTF-8", true, false},  // into a pipe too
      {"LC_ALL= LC_CTYPE= LANG=C.utf8", true, false},
      {"LC_ALL=C LANG=ja_JP.UTF-8", false, false},          // the first that is set counts
      {"LC_ALL= LANG=", false, false},                      // none
      {"LC_ALL=POSIX", false, false},
      {"LC_ALL= LC_CTYPE= LANG=ja_JP.SJIS", false, false},
      {"LC_ALL= LC_CTYPE= LANG=ja_JP.UTF-8 ZELCUST_CHARSET=sjis", false, false},
      {"LC_ALL= LC_CTYPE= LANG= ZELCUST_CHARSET=utf-8", true, false},
      // The language: LC_ALL, LC_MESSAGES, LANG, and LANGUAGE where that
      // locale is neither C nor POSIX; ZELCUST_LANG and --lang over them.
      {"LC_ALL=en_US.UTF-8", true, true},
      {"LC_ALL= LC_MESSAGES=de_DE LANG=ja_JP.UTF-8", true, true},
      {"LC_ALL= LANG=ja_JP.UTF-8 LANGUAGE=en", true, true},
      {"LC_ALL=C LANGUAGE=en", false, false},
      {"LC_ALL=en_US.UTF-8 ZELCUST_LANG=ja", true, false},
      {"LC_ALL=C ZELCUST_LANG=en", false, true},
      {"LC_ALL=ja_JP.UTF-8 ZELCUST_LANG=ja --lang=en", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    std::string env = c.env;
    std::string option;
    // Splits such an option off, since it has to stand behind the program's name. Without one, env
    // is used as it is and option stays empty.
    if (const size_t dash = env.find(" --"); dash != std::string::npos) {
      option = env.substr(dash);
      env.erase(dash);
    }
    // Standard output goes through a pipe, so the charset has to follow from the variables and not
    // from a terminal. Standard error does not pass through cat and is checked apart.
    BinaryRun r = run_shell(dir, "env " + env + " " + test::kZelcust + option + " --check zel.cfg | cat");
    EXPECT_EQ(r.status, 0);  // the status of cat: the pipe is what counts
    // The expected texts are written in UTF-8 and are converted to Shift_JIS for the cases that
    // expect it.
    auto shown = [&](const std::string& text) { return c.utf8 ? text : test::sjis_of(text); };
    // The English texts are plain ASCII, the same bytes in both charsets, so they are compared
    // without conversion.
    if (c.english) {
      EXPECT_NE(r.output.find(english_title), std::string::npos) << r.output;
      EXPECT_NE(r.errors.find(english_warning), std::string::npos) << r.errors;
    } else {
      EXPECT_NE(r.output.find(shown(title)), std::string::npos) << r.output;
      EXPECT_NE(r.output.find(shown(error)), std::string::npos) << r.output;
      EXPECT_NE(r.errors.find(shown(warning)), std::string::npos) << r.errors;
    }
    if (c.english) {
      EXPECT_NE(r.output.find("Error zel.cfg 3:unknown section"), std::string::npos) << r.output;
    }
  }
}

TEST(Forms, StatsTellHowFullEachTableIs) {
  TempDir dir;
  write_file(dir.file("zel.cfg"), "*MACRO\n>a=[f1]%Copy\nbeep\n*FUNCKEY\n>0=Help,Copy\n");
  BinaryRun r = run_binary(dir, "--check --stats zel.cfg");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.errors.find("zelcust: macro labels            2 of   1024    0%\n"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("zelcust: help_text               6 of  10240    0%\n"), std::string::npos) << r.errors;
  // The percentage is a whole number: 2 of 60 is 3.3 and shows as 3, and a table that is hardly
  // used shows as 0.
  EXPECT_NE(r.errors.find("zelcust: captions                2 of     60    3%\n"), std::string::npos) << r.errors;
  // A table the configuration does not use is listed as well, with 0 entries.
  EXPECT_NE(r.errors.find("zelcust: menu labels             0 of     19    0%\n"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("zelcust: launch labels           0 of      4    0%\n"), std::string::npos) << r.errors;
  EXPECT_TRUE(r.errors.ends_with("zelcust: read zel.cfg as Shift_JIS\n")) << r.errors;
  // Without --stats a check that finds nothing says nothing on standard error, not even the
  // charset line.
  EXPECT_EQ(run_binary(dir, "--check zel.cfg").errors, "");
}

}  // namespace
}  // namespace zel
