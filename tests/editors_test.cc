// SPDX-License-Identifier: MIT
// The language page, the Vim files and the bash completion: tied to the
// code's own tables, and tried in a headless Vim and a non-interactive bash.
#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "base/messages.h"
#include "image/items.h"
#include "image/keys.h"
#include "image/macro_commands.h"
#include "reader/reader.h"
#include "reader/lexical.h"
#include "image/tables.h"
#include "reader/string_vars.h"
#include "reader/macros.h"
#include "sections/sections.h"
#include "test_support.h"

namespace zel {
namespace {

using test::BinaryRun;
using test::have;
using test::read_file;
using test::run_shell;
using test::TempDir;
using test::write_file;

// Holds the man page, the editor files and the shell completions to the tables the program itself
// uses, so that a name changed on one side alone fails a test. Small helpers turn files into lines
// and sets of names, and sets are compared whole, which catches surplus names too. Many tests go
// further: they write a configuration into a temporary folder, start the real editor or shell
// without user setup, and compare what it reports. Those skip themselves where the tool is not
// installed. kSource is the root from which the project's files are read.
const std::string kSource = ZELCUST_SOURCE_DIR;

// getline drops the line feed and adds no empty line for one at the end: "a\n\nb\n" gives "a", ""
// and "b". A carriage return would stay in the line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::set<std::string> command_names() {
  std::set<std::string> names;
  // The table is indexed by command code, and a code without a command has an empty slot. Such
  // slots are left out, since no editor file could list them.
  for (std::string_view c : kMacroCommands)
    if (!c.empty()) names.emplace(c);
  return names;
}

std::set<std::string> key_names() {
  std::set<std::string> names;
  for (std::string_view k : kKeyNames)
    if (!k.empty()) names.emplace(k);
  return names;
}

std::set<std::string> item_names() {
  std::set<std::string> names;
  // Both tables go into one set because the editor files keep one list of items. A set has no
  // order, so the lists may be sorted differently from the tables.
  for (const Item& i : kColorItems) names.emplace(i.name);
  for (const Item& i : kOtherItems) names.emplace(i.name);
  return names;
}

// A name as the man page's troff writes it.
std::string troff(std::string_view name) {
  // troff takes a line that begins with a dot or an apostrophe for a request; the zero-width \& in
  // front prevents that. Backslashes and hyphens are escaped too, so "W-line-cut" becomes
  // "W\-line\-cut".
  std::string out = name.starts_with('.') || name.starts_with('\'') ? "\\&" : "";
  for (char c : name) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  return out;
}

TEST(LanguagePage, NamesEveryCommandKeyItemDiagnosticAndWarningOfTheCode) {
  const std::vector<std::string> page = lines_of(read_file(kSource + "/docs/zelcust.5"));
  // Compares the start of a line only. For table rows the callers end the text with a tab, so that
  // a name cannot pass as the beginning of a longer one.
  auto has_line = [&](const std::string& start) {
    return std::any_of(page.begin(), page.end(), [&](const std::string& l) { return l.starts_with(start); });
  };
  // The code is part of the text looked for. A command inserted in the middle of the table shifts
  // the codes behind it, and the test then fails although the names are still on the page.
  for (size_t code = 1; code < kMacroCommands.size(); ++code)
    EXPECT_TRUE(has_line(std::to_string(code) + "\t" + std::string(kMacroCommands[code]) + "\t"))
        << kMacroCommands[code];
  // The key names: one line, each a word of it.
  std::set<std::string> keys_on_page;
  for (const std::string& l : page)
    if (l.starts_with(".B esc ")) {
      // substr(3) takes off ".B " and leaves "esc", which is the first key name of the line as
      // well as the mark by which the line is found.
      std::istringstream words(l.substr(3));
      for (std::string w; words >> w;) keys_on_page.insert(w);
    }
  // The page holds escaped names, so the code's names go through troff before the sets are
  // compared; the comparison also fails on a key that the page has and the code lacks.
  std::set<std::string> keys;
  for (const std::string& k : key_names()) keys.insert(troff(k));
  EXPECT_EQ(keys_on_page, keys);
  // Name and default are looked for anywhere in a row, so a row can hold several pairs. The tab
  // put behind the line lets the last pair match like the others, and it keeps a default of 1 from
  // matching 15.
  for (const Item& i : kColorItems)
    EXPECT_TRUE(std::any_of(page.begin(), page.end(), [&](const std::string& l) {
      return (l + "\t").find(std::string(i.name) + "\t" + std::to_string(i.default_value) + "\t") != std::string::npos;
    })) << i.name;
  for (const Item& i : kOtherItems)
    EXPECT_TRUE(std::any_of(page.begin(), page.end(), [&](const std::string& l) {
      return (l + "\t").find(std::string(i.name) + "\t" + std::to_string(i.default_value) + "\t") != std::string::npos;
    })) << i.name;
  for (int code = 1; code < kErrorCodeCount; ++code) {
    const Error e = static_cast<Error>(code);
    // The row has to end in "T{", which opens a text block in a tbl table; the message is the line
    // after it. ASSERT_NE stops the test when the row is not found, as at + 1 would then point
    // past the end.
    const auto at = std::find(page.begin(), page.end(), std::to_string(code) + "\t" + std::string(error_name(e)) + "\tT{");
    ASSERT_NE(at, page.end()) << code;
    EXPECT_EQ(*(at + 1), troff(error_message(e, Lang::en))) << code;
  }
  for (int w = 0; w < kWarningCount; ++w) {
    const Warning warning = static_cast<Warning>(w);
    EXPECT_TRUE(has_line(std::string(warning_name(warning)) + "\t" + troff(warning_id(warning)) + "\t"))
        << warning_id(warning);
  }
  for (std::string_view section : kSectionNames) EXPECT_TRUE(has_line(".SS " + std::string(section))) << section;
  // Each command's row says what the customiser does with its argument.
  for (size_t code = 1; code < kMacroCommands.size(); ++code) {
    // A kind of reference without a branch here is described by the last text. A new kind
    // therefore needs its own branch as well as its wording on the page.
    const Reference r = reference_of(static_cast<int>(code));
    const std::string does = r == Reference::macro_last_field ? "the last field names a macro label: written as its index"
                             : r == Reference::launch_whole   ? "the whole argument names a launch group: written as its index"
                             : r == Reference::menu_whole     ? "the whole argument names a menu: written as its index"
                                                              : "kept as it stands (or none)";
    EXPECT_TRUE(has_line(std::to_string(code) + "\t" + std::string(kMacroCommands[code]) + "\t" + does))
        << kMacroCommands[code];
  }
}

TEST(LanguagePage, TheLimitsAreTheCodes) {
  const std::vector<std::string> page = lines_of(read_file(kSource + "/docs/zelcust.5"));
  // The page states what a configuration may use, which for menus, launch groups and the comment
  // file name is one less than the constant. The texts must equal the page's, troff escapes
  // included, as in "function\-key captions".
  const std::pair<const char*, long> limits[] = {
      {"macro labels", kMacroLabelLimit},
      {"menus", kMenus - 1},
      {"items in one menu", kMenuItems},
      {"launch groups", kLaunchGroups - 1},
      {"entries in one launch group", kLaunchEntries},
      {"bytes of a launch pattern", kPatternBytes},
      {"bytes of macro code", kMacroCodeCapacity},
      {"bytes of help texts", kHelpTextCapacity},
      {"bytes of menu texts", kMenuTextCapacity},
      {"bytes of launch commands", kLaunchTextCapacity},
      {"bytes of drive texts", kTreedirTextCapacity},
      {"function\\-key captions", kCaptionSlots},
      {"bytes of a caption", kCaptionBytes},
      {"bytes of the comment file name", kCommentFileBytes - 1},
      {"#def bodies", MacroRegistry::kCapacity},
      {"#string variables", StringRegistry::kCapacity},
      {"bytes of a #string value", StringRegistry::kValueLimit},
      {"characters of a label or #def or #string name", static_cast<long>(kNameLimit)},
      {"#include files open at once", kIncludeDepth},
      {"characters of a line", static_cast<long>(kLineLimit)},
  };
  // The whole line is compared, not its start, so a limit of 12 on one side does not match 128 on
  // the other.
  for (const auto& [what, limit] : limits)
    EXPECT_NE(std::find(page.begin(), page.end(), std::string(what) + "\t" + std::to_string(limit)), page.end()) << what;
}

// The text of an example block of a page, from troff back to the bytes.
std::string example_of(const std::vector<std::string>& page, const std::string& section) {
  std::string text;
  bool in_section = false, in_example = false;
  for (const std::string& l : page) {
    // Set anew at every section heading, so the next .SH ends the search even where the section
    // had no example. The loop stops at the first .EE: a second example in the same section is not
    // read.
    if (l.starts_with(".SH ")) in_section = l == ".SH " + section;
    if (!in_section) continue;
    if (l == ".EX") {
      in_example = true;
    } else if (l == ".EE") {
      break;
    } else if (in_example) {
      // A leading \& is there for troff alone and is no part of the example, so it goes before the
      // other escapes are undone.
      std::string line = l.starts_with("\\&") ? l.substr(2) : l;
      for (size_t at; (at = line.find("\\e")) != std::string::npos;) line.replace(at, 2, "\\");
      for (size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
      text += line + "\n";
    }
  }
  return text;
}

TEST(LanguagePage, TheWorkedExampleCompiles) {
  const std::string config = example_of(lines_of(read_file(kSource + "/docs/zelcust.5")), "EXAMPLES");
  // example_of gives an empty text when the section or its example is not found. This stops the
  // test there, before an empty configuration is compiled and judged.
  ASSERT_NE(config.find("*TREEDIR"), std::string::npos) << config;
  TempDir dir;
  write_file(dir.file("zel.cfg"), config);
  // The compiler writes into a program file that exists already, so the head has to be in place
  // before the run.
  write_file(dir.file("zel.com"), test::standin_head());
  const BinaryRun r = run_binary(dir, "zel.cfg zel.com");
  EXPECT_EQ(r.status, 0) << test::utf8(r.output);
  EXPECT_EQ(r.errors, "");  // no warning either
  // Each section holds something.
  const BinaryRun listed = run_binary(dir, "zel.com", ZELDUMP_BINARY);
  for (const char* part : {"C: \"C:\\DOS\"", "menu 0: 2, 3, 20, \"Files\"", "\"*.LZH\" = \"lha v $F\"",
                           "bank 0 slot 0: \"Help\""})
    EXPECT_NE(listed.output.find(part), std::string::npos) << part << "\n" << listed.output;
}

// The words of the lines of a Vim syntax file that begin with `start`.
std::set<std::string> vim_keywords(const std::vector<std::string>& file, const std::string& start) {
  // A list may be spread over several lines with the same start; their words are merged.
  // "contained" is an option of syn keyword and not a listed word. start has to end in a blank, or
  // a longer group name would match too.
  std::set<std::string> words;
  for (const std::string& l : file)
    if (l.starts_with(start)) {
      std::istringstream in(l.substr(start.size()));
      for (std::string w; in >> w;)
        if (w != "contained") words.insert(w);
    }
  return words;
}

TEST(VimSyntax, ListsAreTheCodesTables) {
  const std::vector<std::string> syntax = lines_of(read_file(kSource + "/editors/vim/syntax/zelcust.vim"));
  EXPECT_EQ(vim_keywords(syntax, "syn keyword zelcustCommand "), command_names());
  EXPECT_EQ(vim_keywords(syntax, "syn keyword zelcustItem "), item_names());
  // The key names: the alternation of the key name match, unescaped.
  std::set<std::string> keys;
  for (const std::string& l : syntax)
    if (l.starts_with("syn match zelcustKeyName ")) {
      // The names stand between a look-behind, which ends in "@<=(", and a look-ahead, which
      // begins with ")[". The + 4 steps over the four characters of the first mark, so open is the
      // first letter of the first name.
      const size_t open = l.find("@<=(") + 4, close = l.find(")[\\])]@=");
      std::string name;
      // close itself is visited as if it were one more "|", so the last name is stored as well. A
      // backslash is dropped and the character behind it kept: "esc|\]" gives "esc" and "]".
      for (size_t i = open; i <= close; ++i) {
        if (i == close || l[i] == '|') {
          keys.insert(name);
          name.clear();
        } else {
          if (l[i] == '\\') ++i;
          name += l[i];
        }
      }
    }
  EXPECT_EQ(keys, key_names());
}

// Vim with no user setup and the project's files first in 'runtimepath'.
std::string vim(const std::string& commands) {
  // (Its own encoding UTF-8, as under any UTF-8 locale.)
  return "vim -u NONE -i NONE -N -es --cmd 'set encoding=utf-8 rtp^=" + kSource +
         "/editors/vim' -c 'filetype on' -c 'syntax on' " +
         commands + " -c 'qa!'";
}

// Vim's expression for the syntax group at a line and column (1-based),
// joined to `probes` by a comma.
void add_probe(std::string& probes, size_t line, size_t col) {
  // The last argument of synID, 1, makes Vim look through transparent groups to the one they
  // reveal. For 2 and 1 the text is synIDattr(synID(2, 1, 1), "name"), and each further probe
  // follows a comma, ready to stand in a Vim list.
  probes += (probes.empty() ? "" : ", ") + std::string("synIDattr(synID(") + std::to_string(line) + ", " +
            std::to_string(col) + ", 1), \"name\")";
}

TEST(VimSyntax, HighlightsTheExample) {
  if (!have("vim")) GTEST_SKIP() << "vim is not installed";
  TempDir dir;
  const std::string example = kSource + "/examples/zel.cfg";
  const std::vector<std::string> lines = lines_of(read_file(example));
  struct Spot {
    std::string line_start, at;  // the first line that starts so; the text whose first byte is looked at
    std::string group;
  };
  const Spot spots[] = {
      {";", ";", "zelcustComment"},           {"#string", "#string", "zelcustDirective"},
      {"*COLOR", "*COLOR", "zelcustSection"}, {"frame", "frame", "zelcustItem"},
      {">start", ">start", "zelcustLabel"},   {"    message", "\"", "zelcustString"},
      {"    redisp", "redisp", "zelcustCommand"}, {">view", "[v]", "zelcustKeySpec"},
      {">view", "enter", "zelcustKeyName"},   {"    exec", "'viewer'", "zelcustReference"},
      {"    %confirm", "%confirm", "zelcustCall"},
  };
  std::string probes;
  for (const Spot& s : spots) {
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(s.line_start); });
    ASSERT_NE(at, lines.end()) << s.line_start;
    // find counts from 0 and Vim from 1, hence the + 1 below. The offset is in bytes of the
    // Shift_JIS file, while Vim counts bytes of its UTF-8 buffer; the two agree as long as ASCII
    // alone stands before the spot.
    const size_t col = at->find(s.at);
    ASSERT_NE(col, std::string::npos) << s.at;
    add_probe(probes, static_cast<size_t>(at - lines.begin()) + 1, col + 1);
  }
  // writefile puts each list item on its own line: first the file type and the encoding, then one
  // group for each spot in the order of the table. The expected text below is built in that same
  // order.
  BinaryRun r = run_shell(dir, vim("-c 'edit " + example + "' -c 'call writefile([&filetype, &fileencoding, " + probes +
                                   "], \"groups.txt\")'"));
  EXPECT_EQ(r.status, 0) << r.errors;
  std::string expected = "zelcust\ncp932\n";
  for (const Spot& s : spots) expected += s.group + "\n";
  EXPECT_EQ(read_file(dir.file("groups.txt")), expected);
}

TEST(VimSyntax, TellsItemsFromCommandsAndTextsFromLabels) {
  if (!have("vim")) GTEST_SKIP() << "vim is not installed";
  TempDir dir;
  // "message" is an item under *COLOR and a command under *MACRO, so the highlighting has to
  // follow the section and not just the word.
  write_file(dir.file("zel.cfg"), "*COLOR\nmessage=6\n*MACRO\n>a=[f1]\nmessage,hi\n*MENU\n>m=1,,3,Files\n-Copy\n"
                                  "*EXECNAME\n>g\n-*.TXT=view\n");
  // (line, column, group)
  const std::vector<std::tuple<int, int, std::string>> spots = {
      {2, 1, "zelcustItem"},  {5, 1, "zelcustCommand"}, {4, 1, "zelcustLabel"},    {7, 1, "zelcustLabel"},
      {7, 9, "zelcustMenuTitle"}, {8, 1, "zelcustEntry"}, {11, 1, "zelcustEntry"},
  };
  std::string probes;
  for (const auto& [line, col, group] : spots) add_probe(probes, static_cast<size_t>(line), static_cast<size_t>(col));
  const BinaryRun r = run_shell(dir, vim("-c 'edit zel.cfg' -c 'call writefile([" + probes + "], \"groups.txt\")'"));
  EXPECT_EQ(r.status, 0) << r.errors;
  std::string expected;
  for (const auto& [line, col, group] : spots) expected += group + "\n";
  EXPECT_EQ(read_file(dir.file("groups.txt")), expected);
}

// Neovim headless with only the project's editor files, running `commands`.
std::string nvim(const std::string& commands) {
  // -u NONE and -i NONE keep the user's setup and history out of the run. The commands come after
  // file type detection is switched on, so an edit among them triggers it; the final qa! is what
  // ends the headless editor.
  return "nvim --headless -u NONE -i NONE --cmd 'set rtp^=" + kSource + "/editors/vim' -c 'filetype on' " + commands +
         " -c 'qa!'";
}

TEST(VimFiles, FindFragmentsAndSetTheBufferUp) {
  if (!have("vim")) GTEST_SKIP() << "vim is not installed";
  TempDir dir;
  std::filesystem::create_directories(dir.file("conf/sub"));
  // The include is written with a backslash, as in a DOS path, and leads into a subfolder.
  // keys.cfg and other.cfg have the same bytes, so the include alone can make the difference
  // between them.
  write_file(dir.file("conf/zel.cfg"), "#include,sub\\keys.cfg\n*TREEDIR\nC=x\n");
  write_file(dir.file("conf/sub/keys.cfg"), ">a=[f1]\nbeep\n");      // a fragment without a header
  write_file(dir.file("conf/other.cfg"), ">a=[f1]\nbeep\n");         // included by nobody
  write_file(dir.file("conf/utf8.cfg"), "*TREEDIR\nC=\xe8\xa1\xa8\n");  // UTF-8
  const std::string probe = "[&filetype, &fileencoding, &commentstring, get(b:, \"match_words\", \"\"), &makeprg]";
  for (const bool neovim : {false, true}) {
    // Vim is tried first, so its checks have run by the time this ends the test for want of
    // Neovim.
    if (neovim && !have("nvim")) GTEST_SKIP() << "neovim is not installed";
    SCOPED_TRACE(neovim ? "neovim" : "vim");
    const auto editor = neovim ? nvim : vim;
    auto of = [&](const std::string& file) {
      // Without this, a run that writes nothing would leave the answers for the file before it,
      // and they would be taken for new ones.
      std::filesystem::remove(dir.file("probe.txt"));
      const BinaryRun r =
          run_shell(dir, editor("-c 'filetype plugin on' -c 'edit " + file + "' -c 'call writefile(" + probe +
                                ", \"" + dir.file("probe.txt") + "\")'"));
      EXPECT_EQ(r.status, 0) << r.errors;
      return lines_of(read_file(dir.file("probe.txt")));
    };
    const std::vector<std::string> fragment = of("conf/sub/keys.cfg");
    // Asserted first because the answers are read by index, in the order in which probe lists
    // them.
    ASSERT_EQ(fragment.size(), 5u);
    EXPECT_EQ(fragment[0], "zelcust");
    EXPECT_EQ(fragment[1], "cp932");  // plain ASCII: what is typed into it is saved as Shift_JIS
    EXPECT_EQ(fragment[2], ";%s");
    // match_words is the matchit plugin's list of pairs; finding #enddef in it shows that the file
    // type plugin was loaded for the fragment.
    EXPECT_NE(fragment[3].find("#enddef"), std::string::npos) << fragment[3];
    EXPECT_EQ(fragment[4], "zelcust --check --diagnostics=gnu --lang=en --input-charset=sjis %:S");
    EXPECT_NE(of("conf/other.cfg")[0], "zelcust");
    const std::vector<std::string> utf8 = of("conf/utf8.cfg");
    ASSERT_EQ(utf8.size(), 5u);
    EXPECT_EQ(utf8[1], "utf-8");
    // The charset option in makeprg follows the encoding Vim found for the file, so :make reads
    // the bytes on disk the way the editor did.
    EXPECT_EQ(utf8[4], "zelcust --check --diagnostics=gnu --lang=en --input-charset=utf-8 %:S");
  }
}

// The quickfix list of :make with the zelcust compiler on `file`, in Vim
// or (with `neovim`) Neovim, a line for each entry as the expression
// `entry` (of e) gives it.
std::string quickfix(const TempDir& dir, const std::string& file, const std::string& entry, bool neovim = false) {
  // makeprg is replaced after :compiler has set it, so that the binary just built is run while the
  // compiler's errorformat stays in force. The ! keeps :make from jumping to the first entry.
  // entry ends up within single quotes of the shell and must not contain any.
  const auto editor = neovim ? nvim : vim;
  BinaryRun r = run_shell(dir, editor("-c 'edit " + file + "' -c 'compiler zelcust' -c \"let &l:makeprg = '" +
                                   std::string(ZELCUST_BINARY) + " --check --diagnostics=gnu --lang=en %:S'\" " +
                                   "-c 'silent make!' -c 'call writefile(map(getqflist(), {_, e -> " + entry +
                                   "}), \"qf.txt\")'"));
  EXPECT_EQ(r.status, 0) << r.errors;
  return read_file(dir.file("qf.txt"));
}

TEST(VimCompiler, MakeFillsTheQuickfixList) {
  if (!have("vim")) GTEST_SKIP() << "vim is not installed";
  TempDir dir;
  write_file(dir.file("keys.cfg"), "*MACRO\n>a=[enterr]%x\nbeep\n");
  write_file(dir.file("zel.cfg"), "#include,keys.cfg\n*MACRO\n#def,x\n>b=[nokey]\n#enddef\n%x\n*FOO\n");
  EXPECT_EQ(quickfix(dir, "zel.cfg", "e.type . \" \" . bufname(e.bufnr) . \":\" . e.lnum . \" \" . e.text"),
            "e zel.cfg:7 unknown section '*FOO' [E4]\n"
            "I zel.cfg:1 \n"
            "e keys.cfg:2 unknown key name 'enterr' [E2]\n"
            "n keys.cfg:2 did you mean 'enter'?\n"
            "e zel.cfg:4 unknown key name 'nokey' [E2]\n"
            "n zel.cfg:6 in the body of %x, called here\n"
            "e zel.cfg:7 unknown section '*FOO' [E4]\n");
}

TEST(VimCompiler, EveryEntryOfAConfigurationInAFolderOpensAFileThatExists) {
  // :make from the folder above the configuration, whose include lies
  // beside it: each entry names the file as opened, which exists.
  if (!have("vim")) GTEST_SKIP() << "vim is not installed";
  TempDir dir;
  // The folder has to exist before files are written into it, so a failing mkdir ends the test
  // here.
  ASSERT_EQ(::mkdir(dir.file("conf").c_str(), 0755), 0);
  write_file(dir.file("conf/keys.cfg"), "*MACRO\n>a=[enterr]%x\nbeep\n");
  write_file(dir.file("conf/zel.cfg"), "#include,keys.cfg\n*MACRO\n#def,x\n>b=[nokey]\n#enddef\n%x\n*FOO\n");
  const std::string expected =
      "conf/zel.cfg:7 1\n"
      "conf/zel.cfg:1 1\n"
      "conf/keys.cfg:2 1\n"
      "conf/keys.cfg:2 1\n"
      "conf/zel.cfg:4 1\n"
      "conf/zel.cfg:6 1\n"
      "conf/zel.cfg:7 1\n";
  // filereadable gives 1 for a file that can be opened from the current folder, so the expected
  // lines end in 1. An entry naming plain keys.cfg would give 0, as that file lies in conf.
  const std::string entry = "bufname(e.bufnr) . \":\" . e.lnum . \" \" . filereadable(bufname(e.bufnr))";
  EXPECT_EQ(quickfix(dir, "conf/zel.cfg", entry), expected);
  // And the same in Neovim, with the same files.
  if (!have("nvim")) GTEST_SKIP() << "neovim is not installed";
  // Both editors write to qf.txt. With the old list gone, the comparison cannot pass on what Vim
  // left there.
  std::filesystem::remove(dir.file("qf.txt"));
  EXPECT_EQ(quickfix(dir, "conf/zel.cfg", entry, true), expected);
}

TEST(EmacsCompilation, TheGnuFormLeadsToFilesThatExist) {
  // compilation-mode in a batch Emacs parses the gnu lines of a run from
  // the folder above the configuration: each entry names a file that exists.
  if (!have("emacs")) GTEST_SKIP() << "emacs is not installed";
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("conf").c_str(), 0755), 0);
  write_file(dir.file("conf/keys.cfg"), "*MACRO\n>a=[nokey]\nbeep\n");
  write_file(dir.file("conf/zel.cfg"), "#include,keys.cfg\n*FOO\n");
  // compilation-mode parses lazily, so the script forces the parse up to the end of the buffer. It
  // then goes line by line and, where a message is attached, writes its file, its row and whether
  // the file exists as seen from the current folder.
  write_file(dir.file("parse.el"),
             "(require 'compile)\n"
             "(with-current-buffer (find-file-noselect \"gnu.txt\")\n"
             "  (compilation-mode)\n"
             "  (compilation--ensure-parse (point-max))\n"
             "  (goto-char (point-min))\n"
             "  (let ((out \"\"))\n"
             "    (while (not (eobp))\n"
             "      (let ((msg (get-text-property (point) 'compilation-message)))\n"
             "        (when msg\n"
             "          (let* ((loc (compilation--message->loc msg))\n"
             "                 (file (caar (compilation--loc->file-struct loc))))\n"
             "            (setq out (concat out (format \"%s:%s %s\\n\" file (compilation--loc->line loc)\n"
             "                                          (if (file-exists-p file) \"exists\" \"missing\")))))))\n"
             "      (forward-line 1))\n"
             "    (write-region out nil \"entries.txt\")))\n");
  // The gnu lines go to standard error, so that stream is what Emacs is given. The run must end
  // with status 1, because the configuration holds errors.
  const BinaryRun run = run_shell(dir, test::kZelcust + " --check --diagnostics=gnu --lang=en conf/zel.cfg 2> gnu.txt");
  EXPECT_EQ(run.status, 1);
  const BinaryRun emacs = run_shell(dir, "emacs -batch -Q -l parse.el");
  EXPECT_EQ(emacs.status, 0) << emacs.errors;
  // Four entries: the unknown section, the include line, the key error it leads to, and the
  // unknown section once more. keys.cfg appears with its folder although the include names it
  // without one.
  EXPECT_EQ(read_file(dir.file("entries.txt")),
            "conf/zel.cfg:2 exists\n"
            "conf/zel.cfg:1 exists\n"
            "conf/keys.cfg:2 exists\n"
            "conf/zel.cfg:2 exists\n");
}

// A folder for the completions: two configurations, a program file, a file
// of another kind and a subfolder.
struct CompletionFolder {
  TempDir dir;
  CompletionFolder() {
    // The files are empty since the completions go by names. KEYS.CFG shows that the case of an
    // extension does not matter, and notes.txt must not be offered at all.
    for (const char* f : {"zel.cfg", "KEYS.CFG", "zel.com", "notes.txt"}) write_file(dir.file(f), "");
    std::filesystem::create_directory(dir.file("sub"));
  }
};

TEST(BashCompletion, OptionsThenConfigurationsThenProgramFiles) {
  if (!have("bash")) GTEST_SKIP() << "bash is not installed";
  const CompletionFolder folder;
  const TempDir& dir = folder.dir;
  // words is pasted into a bash array, so "" at the end makes an empty last word, as when the
  // cursor stands behind a blank. COMP_CWORD points to the last word: "zelcust --ch" has two,
  // which makes it 1. The sort makes the result independent of the order of the reply.
  auto complete = [&](const std::string& words, const std::string& function = "_zelcust") {
    BinaryRun r = run_shell(dir, "bash --norc --noprofile -c 'source " + kSource +
                                     "/editors/bash-completion/zelcust; COMP_WORDS=(" + words +
                                     "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); " + function +
                                     "; printf \"%s\\n\" \"${COMPREPLY[@]}\" | sort'");
    EXPECT_EQ(r.errors, "") << words;
    return r.output;
  };
  EXPECT_EQ(complete("zelcust --ch"), "--check\n");
  EXPECT_EQ(complete("zelcust --diag"), "--diagnostics=\n");
  // An interactive bash splits words at "=", so the option, the sign and the value arrive as three
  // words. The form in one word has to work as well, and both give the bare value.
  EXPECT_EQ(complete("zelcust --diagnostics = g"), "gnu\n");
  EXPECT_EQ(complete("zelcust --lang=e"), "en\n");
  EXPECT_EQ(complete("zelcust \"\""), "KEYS.CFG\nsub\nzel.cfg\n");
  // With a configuration already on the line, the next operand is the program file. -k takes no
  // value, so zel.cfg counts as the first operand here.
  EXPECT_EQ(complete("zelcust -k zel.cfg \"\""), "sub\nzel.com\n");
  // new.com belongs to --output and is not an operand. If it were counted as one, zel.cfg would be
  // the second and z would complete wrongly.
  EXPECT_EQ(complete("zelcust --output new.com zel.cfg z"), "zel.com\n");
  EXPECT_EQ(complete("zeldump --d", "_zeldump"), "--diff\n");
  EXPECT_EQ(complete("zeldump --output-charset = u", "_zeldump"), "utf-8\n");
  EXPECT_EQ(complete("zeldump z", "_zeldump"), "zel.com\n");
  EXPECT_EQ(complete("zeldump --output-charset =", "_zeldump"), "sjis\nutf-8\n");
  EXPECT_EQ(complete("zeldump --output-charset=s", "_zeldump"), "sjis\n");
  // --warn takes the warnings' names, and each with no- before it.
  EXPECT_EQ(complete("zelcust --warn=line-c"), "line-cut\n");
  EXPECT_EQ(complete("zelcust --warn = no-str"), "no-stray-else\nno-stray-endif\n");
  // Every warning the program has, and no other.
  std::set<std::string> want, got;
  for (int w = 0; w < kWarningCount; ++w) {
    // substr(2) takes off "W-": the id "W-line-cut" is written "line-cut" behind --warn=. Each
    // warning adds two words to the wanted set, the other one being "no-line-cut".
    const std::string name = std::string(warning_id(static_cast<Warning>(w))).substr(2);
    want.insert({name, "no-" + name});
  }
  // printf prints one blank line even for an empty reply, so blank lines are left out. An empty
  // reply then gives an empty set, and the comparison fails.
  for (const std::string& word : lines_of(complete("zelcust --warn=")))
    if (!word.empty()) got.insert(word);
  EXPECT_EQ(got, want);
  // complete -p prints the registrations themselves. The calls above name their function directly
  // and would pass even if it were tied to no command.
  BinaryRun registered = run_shell(dir, "bash --norc --noprofile -c 'source " + kSource +
                                            "/editors/bash-completion/zelcust; complete -p zelcust zeldump'");
  EXPECT_EQ(registered.output, "complete -F _zelcust zelcust\ncomplete -F _zeldump zeldump\n");
}

// The words of the first line of `file` that starts with `start`, up to
// `end`.
std::set<std::string> listed_after(const std::string& file, const std::string& start, char end) {
  for (const std::string& l : lines_of(read_file(file)))
    if (l.starts_with(start)) {
      std::set<std::string> words;
      // When end does not occur, find gives npos and the length becomes so large that substr runs
      // to the end of the line. The fish list relies on this: its end is a line feed, which
      // lines_of has already removed.
      std::istringstream in(l.substr(start.size(), l.find(end, start.size()) - start.size()));
      for (std::string w; in >> w;) words.insert(w);
      return words;
    }
  // An empty set for a list that was not found makes the caller's comparison fail, so a renamed
  // variable does not go unnoticed.
  return {};
}

TEST(Completions, EachListsTheProgramsWarnings) {
  std::set<std::string> names;
  // The names are without "W-" and without their no- forms, because the scripts list just the bare
  // names.
  for (int w = 0; w < kWarningCount; ++w) names.insert(std::string(warning_id(static_cast<Warning>(w))).substr(2));
  EXPECT_EQ(listed_after(kSource + "/editors/bash-completion/zelcust", "_zelcust_warnings='", '\''), names);
  EXPECT_EQ(listed_after(kSource + "/editors/fish/zelcust.fish", "set -l zelcust_warnings ", '\n'), names);
  EXPECT_EQ(listed_after(kSource + "/editors/zsh/_zelcust", "warnings=(", ')'), names);
}

TEST(FishCompletion, OptionsThenConfigurationsThenProgramFiles) {
  if (!have("fish")) GTEST_SKIP() << "fish is not installed (.ci/run installs it)";
  const CompletionFolder folder;
  const TempDir& dir = folder.dir;
  // complete -C asks fish for the candidates of a command line without a terminal. A description
  // follows a candidate after a tab, so cut keeps the first field.
  auto complete = [&](const std::string& line) {
    const BinaryRun r = run_shell(dir, "fish --no-config -c 'source " + kSource + "/editors/fish/zelcust.fish; complete -C \"" +
                                           line + "\"' | cut -f1 | sort");
    EXPECT_EQ(r.errors, "") << line;
    return r.output;
  };
  // fish gives back the whole word, option included, where the bash functions give the value
  // alone. Folders likewise carry a slash here and none there.
  EXPECT_EQ(complete("zelcust --diagnostics="),
            "--diagnostics=classic\n--diagnostics=gnu\n--diagnostics=json\n--diagnostics=sarif\n");
  EXPECT_EQ(complete("zelcust --warn=no-str"), "--warn=no-stray-else\n--warn=no-stray-endif\n");
  EXPECT_EQ(complete("zelcust "), "KEYS.CFG\nsub/\nzel.cfg\n");
  EXPECT_EQ(complete("zelcust -k zel.cfg "), "sub/\nzel.com\n");
  EXPECT_EQ(complete("zelcust --output x.com zel.cfg z"), "zel.com\n");
  EXPECT_EQ(complete("zeldump --output-charset="), "--output-charset=sjis\n--output-charset=utf-8\n");
  EXPECT_EQ(complete("zeldump z"), "zel.com\n");
}

TEST(ZshCompletion, OptionsThenConfigurationsThenProgramFiles) {
  if (!have("zsh")) GTEST_SKIP() << "zsh is not installed (.ci/run installs it)";
  const CompletionFolder folder;
  const TempDir& dir = folder.dir;
  // What the terminal shows below the line, its escapes taken out.
  auto shown = [&](const std::string& line) {
    const BinaryRun r = run_shell(dir, "zsh -f " + kSource + "/tests/zsh_complete.zsh " + kSource + "/editors/zsh '" +
                                           line + "' | sed 's/\\x1b\\[[0-9;?]*[a-zA-Z]//g' | tr '\\r' '\\n'");
    return r.output;
  };
  const std::string forms = shown("zelcust --diagnostics=");
  // The output is what a terminal would show, so the names are searched for instead of comparing
  // the whole text. The typed line holds none of them, so its echo cannot satisfy these checks.
  for (const char* form : {"classic", "gnu", "json", "sarif"}) EXPECT_NE(forms.find(form), std::string::npos) << forms;
  const std::string files = shown("zelcust ");
  EXPECT_NE(files.find("KEYS.CFG"), std::string::npos) << files;
  EXPECT_NE(files.find("sub/"), std::string::npos) << files;
  // What must not be offered matters as much: with no configuration on the line yet, neither the
  // text file nor the program file may be shown.
  EXPECT_EQ(files.find("notes.txt"), std::string::npos) << files;
  EXPECT_EQ(files.find("zel.com"), std::string::npos) << files;
  const std::string charsets = shown("zeldump --output-charset=");
  EXPECT_NE(charsets.find("utf-8"), std::string::npos) << charsets;
}

TEST(EmacsMode, ListsAreTheCodesTablesAndTheExampleIsRead) {
  // The lists: the quoted words of each defconst.
  const std::string mode = read_file(kSource + "/editors/emacs/zelcust-mode.el");
  // Quotes are read in pairs up to the first closing parenthesis, so a list must hold neither that
  // sign nor an escaped quote. If the defconst is not found, the positions are npos, the loop does
  // not start and the empty set fails the comparison.
  auto quoted_words = [&](const std::string& name) {
    std::set<std::string> words;
    const size_t from = mode.find("(defconst " + name + "\n");
    const size_t to = mode.find(")", from);
    for (size_t q = mode.find('"', from); q < to; q = mode.find('"', q + 1)) {
      const size_t end = mode.find('"', q + 1);
      words.insert(mode.substr(q + 1, end - q - 1));
      q = end;
    }
    return words;
  };
  EXPECT_EQ(quoted_words("zelcust-commands"), command_names());
  EXPECT_EQ(quoted_words("zelcust-items"), item_names());
  // Placed behind the two lists, which need no Emacs and are therefore checked on every machine.
  if (!have("emacs")) GTEST_SKIP() << "emacs is not installed (.ci/run installs emacs-nox)";
  TempDir dir;
  write_file(dir.file("zel.cfg"), read_file(kSource + "/examples/zel.cfg"));
  // Its name is not zel.cfg, so the mode has to recognise it by its section header. plain.cfg has
  // the same extension and a header of another kind, and must keep its own mode.
  write_file(dir.file("other.cfg"), test::utf8(read_file(kSource + "/examples/zel.cfg")));  // UTF-8, a header
  write_file(dir.file("plain.cfg"), "[section]\nkey=value\n");                              // some other program's
  // The Lisp stands within single quotes of the shell, which is why it says (quote face) and uses
  // no apostrophe. For each probe the face is taken where the match begins, and the match includes
  // the blanks before an indented word.
  const BinaryRun r = run_shell(dir, "emacs -batch -Q -l " + kSource + "/editors/emacs/zelcust-mode.el --eval '"
      "(dolist (f (list \"zel.cfg\" \"other.cfg\" \"plain.cfg\"))"
      "  (with-current-buffer (find-file-noselect f)"
      "    (font-lock-ensure)"
      "    (princ (format \"%s %s %s %s\\n\" f major-mode buffer-file-coding-system compile-command))"
      "    (dolist (probe (list \";\" \"#string\" \"*COLOR\" \"frame\" \">start\" \"redisp\" \"%confirm\"))"
      "      (goto-char (point-min))"
      "      (when (re-search-forward (concat \"^\\\\s-*\" (regexp-quote probe)) nil t)"
      "        (princ (format \"  %s %s\\n\" probe (get-text-property (match-beginning 0) (quote face))))))))' 2>&1");
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string faces = "  ; font-lock-comment-delimiter-face\n  #string font-lock-preprocessor-face\n"
                            "  *COLOR font-lock-keyword-face\n  frame font-lock-type-face\n"
                            "  >start font-lock-function-name-face\n  redisp font-lock-builtin-face\n"
                            "  %confirm font-lock-preprocessor-face\n";
  // One search covers the mode, the coding system, the compile command and the faces, as they are
  // printed in one piece. The charset in the command has to agree with the coding system before
  // it; the UTF-8 copy below must get the same faces.
  EXPECT_NE(r.output.find("zel.cfg zelcust-mode japanese-shift-jis-unix zelcust --check --diagnostics=gnu --lang=en "
                          "--input-charset=sjis zel.cfg\n" + faces),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("other.cfg zelcust-mode utf-8-unix zelcust --check --diagnostics=gnu --lang=en "
                          "--input-charset=utf-8 other.cfg\n" + faces),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("plain.cfg zelcust-mode"), std::string::npos) << r.output;
}

TEST(Install, PutsEveryFileWhereDebianHasThem) {
  TempDir prefix;
  // The install goes from the build folder into a temporary prefix, so the build must be complete
  // before this test and the system's own folders stay as they are.
  BinaryRun r = run_shell(prefix, "cmake --install '" + std::string(ZELCUST_BUILD_DIR) + "' --prefix '" + prefix.path() +
                                      "' > /dev/null");
  ASSERT_EQ(r.status, 0) << r.errors;
  for (const char* f : {"bin/zelcust", "bin/zeldump", "share/man/man1/zelcust.1", "share/man/man1/zeldump.1",
                        "share/man/man5/zelcust.5", "share/man/man5/zel.cfg.5", "share/vim/vimfiles/ftdetect/zelcust.vim",
                        "share/vim/vimfiles/syntax/zelcust.vim", "share/vim/vimfiles/compiler/zelcust.vim",
                        "share/vim/vimfiles/ftplugin/zelcust.vim", "share/nvim/site/ftdetect/zelcust.vim",
                        "share/nvim/site/syntax/zelcust.vim", "share/nvim/site/ftplugin/zelcust.vim",
                        "share/bash-completion/completions/zelcust", "share/bash-completion/completions/zeldump",
                        "share/fish/vendor_completions.d/zelcust.fish", "share/fish/vendor_completions.d/zeldump.fish",
                        "share/zsh/vendor-completions/_zelcust", "share/emacs/site-lisp/zelcust-mode.el",
                        "share/doc/zelcust/examples/zel.cfg", "share/doc/zelcust/examples/keys.cfg",
                        "share/doc/zelcust/examples/utf-8/zel.cfg", "share/doc/zelcust/examples/utf-8/keys.cfg",
                        "share/doc/zelcust/LICENSE", "share/doc/zelcust/README.md", "share/doc/zelcust/NEWS.md"})
    EXPECT_TRUE(std::filesystem::exists(prefix.file(f))) << f;
  // The pages carry the project's version, and man finds the language page
  // under the file's name too.
  EXPECT_NE(read_file(prefix.file("share/man/man1/zelcust.1")).find("\"zelcust " ZEL_VERSION "\""), std::string::npos);
  if (have("man")) {
    // MANPAGER=cat keeps man from waiting for a key. The folder given with -M is the temporary
    // one, so a page installed on the machine cannot answer instead.
    const BinaryRun page = run_shell(prefix, "MANPAGER=cat man -M '" + prefix.file("share/man") + "' 5 zel.cfg");
    EXPECT_NE(page.output.find("ZELCUST(5)"), std::string::npos) << page.output.substr(0, 300) << page.errors;
  }
  // The uninstall target takes them away again.
  BinaryRun gone = run_shell(prefix, "cmake --build '" + std::string(ZELCUST_BUILD_DIR) + "' --target uninstall > /dev/null");
  ASSERT_EQ(gone.status, 0) << gone.errors;
  EXPECT_FALSE(std::filesystem::exists(prefix.file("bin/zelcust")));
  EXPECT_FALSE(std::filesystem::exists(prefix.file("share/doc/zelcust/LICENSE")));
}

}  // namespace
}  // namespace zel

#ifdef ZELCUST_LSP_BINARY
namespace zel {
namespace {

TEST(NeovimLanguageServer, TheSnippetGetsDiagnosticsHoverDefinitionAndCompletion) {
  if (!test::have("nvim")) GTEST_SKIP() << "neovim is not installed";
  test::TempDir dir;
  // The protocol counts rows and characters from 0. The row asked about, 2, is the first "
  // jump,view": character 5 lies in "jump" and gets the hover, character 10 lies in "view" and
  // gets the definition.
  test::write_file(dir.file("zel.cfg"), "*MACRO\n>view=[f1]%\"Show\"\n    jump,view\n>b=[entr]\n    jump,view\n");
  // The requests as a user's mappings make them, from Lua; each answer a
  // line of probe.txt.
  test::write_file(dir.file("probe.lua"), R"(
local out = {}
vim.wait(10000, function() return #vim.diagnostic.get(0) > 0 end, 20)
for _, d in ipairs(vim.diagnostic.get(0)) do table.insert(out, 'diagnostic ' .. d.lnum .. ' ' .. d.message) end
local function at(line, col)
  return { textDocument = vim.lsp.util.make_text_document_params(), position = { line = line, character = col } }
end
for _, r in pairs(vim.lsp.buf_request_sync(0, 'textDocument/hover', at(2, 5), 10000) or {}) do
  table.insert(out, 'hover ' .. r.result.contents.value:gsub('\n.*', ''))
end
for _, r in pairs(vim.lsp.buf_request_sync(0, 'textDocument/definition', at(2, 10), 10000) or {}) do
  table.insert(out, 'definition ' .. r.result.range.start.line)
end
for _, r in pairs(vim.lsp.buf_request_sync(0, 'textDocument/completion', at(4, 9), 10000) or {}) do
  table.insert(out, 'completion ' .. #r.result)
end
vim.fn.writefile(out, 'probe.txt')
vim.cmd('qa!')
)");
  // The snippet starts the server by its name, so the folder of the built server is put first in
  // PATH and wins over an installed one.
  const std::string bin = std::filesystem::path(ZELCUST_LSP_BINARY).parent_path();
  // The order of the commands matters: the snippet is loaded before the file is opened, and the
  // probe runs once it is open. The probe waits at most 10 seconds for an answer, and timeout ends
  // an editor that hangs after 60.
  const test::BinaryRun r = test::run_shell(
      dir, "PATH='" + bin + "':$PATH timeout 60 nvim --headless -u NONE -i NONE --cmd 'set rtp^=" + kSource +
               "/editors/vim' --cmd 'filetype on' -c 'luafile " + kSource +
               "/editors/neovim/zelcust-lsp.lua' -c 'edit zel.cfg' -c 'luafile probe.lua'");
  EXPECT_EQ(r.status, 0) << r.errors;
  // Counted from 0, row 3 is ">b=[entr]" with its bad key and unused label, and row 1 is ">view",
  // to which the definition leads. The two completions are view and b.
  EXPECT_EQ(test::read_file(dir.file("probe.txt")),
            "diagnostic 3 unknown key name 'entr'\n"
            "diagnostic 3 macro label not referenced in this configuration 'b'\n"
            "hover **jump**: macro command, code 24\n"
            "definition 1\n"
            "completion 2\n");  // the macro labels, where jump takes one
}

}  // namespace
}  // namespace zel
#endif

namespace zel {
namespace {

TEST(EmacsEglot, TheFormNamesTheServerForTheMode) {
  if (!test::have("emacs")) GTEST_SKIP() << "emacs is not installed";
  // Emacs 28 has no eglot of its own: the feature stands in with the list
  // that eglot keeps, which the form must extend once eglot is loaded.
  const test::BinaryRun r = test::run_shell(
      test::TempDir(), "emacs -batch -Q -l " + kSource +
                           "/editors/emacs/zelcust-eglot.el --eval '(progn (defvar eglot-server-programs nil) "
                           "(provide (quote eglot)) (princ (format \"%S\" eglot-server-programs)))'");
  EXPECT_EQ(r.status, 0) << r.errors;
  // The list was empty before the form ran, so this is exactly what the form added. Its file is
  // loaded before eglot is provided, so the entry also shows that the form waits for the feature.
  EXPECT_EQ(r.output, "((zelcust-mode \"zelcust-lsp\"))");
}

}  // namespace
}  // namespace zel

#ifdef ZELCUST_LSP_BINARY
#include <nlohmann/json.hpp>

namespace zel {
namespace {

// The names of a grammar's alternation "(a|b|c)" behind `after`, unescaped.
std::set<std::string> alternation(const std::string& regex, const std::string& after) {
  // after ends in the parenthesis that opens the list. The search starts at that last character,
  // which the - 1 reaches, and so does not run on to a later group.
  const size_t open = regex.find('(', regex.find(after) + after.size() - 1);
  std::set<std::string> names;
  std::string name;
  for (size_t i = open + 1; i < regex.size() && regex[i] != ')'; ++i) {
    // The character behind a backslash is taken as it is, so an escaped "]" or "|" becomes part of
    // a name and an escaped ")" does not end the list.
    if (regex[i] == '\\') name += regex[++i];
    else if (regex[i] == '|') names.insert(std::exchange(name, {}));
    else name += regex[i];
  }
  // No "|" follows the last name, so it is added here.
  names.insert(name);
  return names;
}

TEST(VsCode, TheExtensionNamesTheCompilersNamesAndVersion) {
  const nlohmann::json grammar =
      nlohmann::json::parse(test::read_file(kSource + "/editors/vscode/syntaxes/zelcust.tmLanguage.json"));
  const nlohmann::json& r = grammar["repository"];
  // The JSON parser has already undone its own escapes, so the patterns are compared as the regex
  // engine sees them. Each second argument has to occur in its pattern exactly as written; a
  // rewritten pattern needs a change here too.
  EXPECT_EQ(alternation(r["command"]["begin"], "^\\s*("), command_names());
  EXPECT_EQ(alternation(r["item"]["begin"], "(?i:("), item_names());
  EXPECT_EQ(alternation(r["keyspec"]["match"], "(?i:("), key_names());
  const nlohmann::json manifest = nlohmann::json::parse(test::read_file(kSource + "/editors/vscode/package.json"));
  // The manifest repeats the project's version, so raising one without the other fails here. The
  // scope name below has to agree as well, because it ties the manifest's entry to the grammar.
  EXPECT_EQ(manifest["version"], ZEL_VERSION);
  EXPECT_EQ(manifest["contributes"]["grammars"][0]["scopeName"], grammar["scopeName"]);
  EXPECT_EQ(manifest["contributes"]["configurationDefaults"]["[zelcust]"]["files.encoding"], "shiftjis");
  for (const std::string file : {"extension.js", "language-configuration.json", "syntaxes/zelcust.tmLanguage.json"})
    EXPECT_TRUE(std::filesystem::exists(kSource + "/editors/vscode/" + file)) << file;
  EXPECT_TRUE(nlohmann::json::parse(test::read_file(kSource + "/editors/vscode/language-configuration.json"))
                  .contains("comments"));
  // No skip here: without node the checks above still count and just this one is left out. --check
  // parses the script without running it.
  if (test::have("node")) {
    EXPECT_EQ(test::run_shell(test::TempDir(), "node --check " + kSource + "/editors/vscode/extension.js").status, 0);
  }
}

TEST(VsCode, TheGrammarTokenizesTheExampleAsVsCodeDoes) {
  if (!test::have("node") || !test::have("npm")) GTEST_SKIP() << "node and npm are not installed";
  test::TempDir dir;
  const test::BinaryRun root = test::run_shell(dir, "npm root -g");
  // npm prints the folder with a line feed, which has to go before names are joined to it. The
  // same path is handed to tokenize.js as its last argument.
  const std::string modules = root.output.substr(0, root.output.find('\n'));
  if (!std::filesystem::exists(modules + "/vscode-textmate") || !std::filesystem::exists(modules + "/vscode-oniguruma"))
    GTEST_SKIP() << "vscode-textmate and vscode-oniguruma are not installed (npm install -g)";
  // The copy is turned into UTF-8, and four rows are added behind it. The example has 113 rows, so
  // *FOO is row 114, the label 116 and the misspelt command 117; a row added to the example shifts
  // the numbers expected below.
  test::write_file(dir.file("zel.cfg"), test::utf8(test::read_file(kSource + "/examples/zel.cfg")) +
                                            "*FOO\n*MACRO\n>x=@(f1)\n    jmp,x\n");
  const test::BinaryRun r = test::run_shell(dir, "node " + kSource + "/tests/tokenize.js " + kSource +
                                                     "/editors/vscode/syntaxes/zelcust.tmLanguage.json zel.cfg " +
                                                     modules);
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::vector<std::string> tokens = lines_of(r.output);
  // A token is one output line of row, text and scope with tabs between, and it is compared whole,
  // so the right word with another scope does not count.
  auto has = [&](const std::string& token) { return std::find(tokens.begin(), tokens.end(), token) != tokens.end(); };
  for (const char* token : {"5\t#string\tkeyword.control.directive.zelcust", "9\t*COLOR\tentity.name.section.zelcust",
                            "10\tframe\tvariable.parameter.item.zelcust", "10\t5\tconstant.numeric.zelcust",
                            "12\t; 反転 + 白\tcomment.line.semicolon.zelcust", "31\t>view\tentity.name.label.zelcust",
                            "31\tenter\tconstant.language.key.zelcust", "32\texec\tsupport.function.command.zelcust",
                            "32\t'viewer'\tvariable.other.reference.zelcust", "40\t%confirm\tentity.name.function.call.zelcust",
                            "114\t*FOO\tinvalid.illegal.section.zelcust", "116\t@\tkeyword.operator.modifier.zelcust",
                            "116\tf1\tconstant.language.key.zelcust"})
    EXPECT_TRUE(has(token)) << token << "\n" << r.output;
  // A misspelt command is no command.
  EXPECT_FALSE(has("117\tjmp\tsupport.function.command.zelcust")) << r.output;
  EXPECT_TRUE(has("116\t>x\tentity.name.label.zelcust")) << r.output;
}

}  // namespace
}  // namespace zel
#endif
