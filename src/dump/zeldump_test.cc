// SPDX-License-Identifier: MIT
#include <algorithm>
#include <functional>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "dump/config_writer.h"
#include "dump/diff.h"
#include "dump/listing.h"
#include "dump/self_check.h"
#include "dump/spelling.h"
#include "image/image.h"
#include "image/macro_commands.h"
#include "image/words.h"
#include "reader/lexical.h"
#include "reader/string_vars.h"
#include "reader/text_file.h"
#include "test_support.h"

namespace zel {
namespace {

// What zeldump --config makes of a compiled image.
RecoveredConfig recover(const test::Result& r) {
  std::string error;
  auto image = decode_image(r.image, error);
  if (!image) {
    ADD_FAILURE() << error;
    return {};
  }
  return recover_config(*image, r.image);
}

// zeldump's listing of a compiled image.
std::string listing_of(const test::Result& r) {
  std::string error;
  auto image = decode_image(r.image, error);
  if (!image) {
    ADD_FAILURE() << error;
    return {};
  }
  StringConsole out;
  print_listing(*image, out);
  return out.text();
}

// What the reader makes of the value of the statement "K=<spelling>" as the
// one statement of a line: its substitution (no #string is defined, and a
// reference would be reported), split and cleaning; none where it reports
// anything or the line holds another number of statements.
std::optional<std::string> read_back(const std::string& spelling) {
  DiscardSink sink;
  Diagnostics diag(sink);
  const StringRegistry strings;
  PaddedLine line, substituted, cleaned;
  line.assign("K=" + spelling);
  LineStatements statements;
  split_and_clean(strings.substitute(line.view(), substituted, diag, true), cleaned, statements);
  if (diag.errors() + diag.warnings() > 0 || statements.size() != 1 || !statements[0].value) return std::nullopt;
  return std::string(*statements[0].value);
}

// The value of "K=<text>" as the reader makes it of a line from
// spell_line, behind the #string definitions it needs; none where it
// reports anything.
std::optional<std::string> read_back_line(const SpeltLine& spelt) {
  DiscardSink sink;
  Diagnostics diag(sink);
  StringRegistry strings;
  PaddedLine line, substituted, cleaned;
  for (const std::string& definition : spelt.definitions) {
    if (definition.size() > kLineLimit) return std::nullopt;
    line.assign(definition);
    const std::string_view text = strings.substitute(line.view(), substituted, diag, true);
    strings.define(text.substr(std::string_view("#string,").size()), diag);
  }
  if (spelt.line.size() > kLineLimit) return std::nullopt;
  line.assign(spelt.line);
  LineStatements statements;
  split_and_clean(strings.substitute(line.view(), substituted, diag, true), cleaned, statements);
  if (diag.errors() + diag.warnings() > 0 || statements.size() != 1 || !statements[0].value) return std::nullopt;
  return std::string(*statements[0].value);
}

TEST(Zeldump, TextsNoLineCanSpellGoThroughStringDefinitions) {
  int names = 0;
  const auto name = [&] { return "s" + std::to_string(++names); };
  const struct {
    std::string text;
    bool defined;  // through #string definitions
  } cases[] = {
      {std::string(50, '"'), false},             // a quote costs as much substituted or not
      {std::string(200, '\''), true},           // no spelling of so many apostrophes fits
      {std::string(120, '\'') + std::string(120, ' '), true},
      {"x" + std::string(250, 'y'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 20)));
    const std::optional<SpeltLine> spelt = spell_line("K=", c.text, name, "e");
    ASSERT_TRUE(spelt);
    EXPECT_EQ(read_back_line(*spelt), c.text) << spelt->line;
    EXPECT_EQ(!spelt->definitions.empty(), c.defined);
  }
  // A text longer than any substituted line cannot be held.
  EXPECT_FALSE(spell_line("K=", std::string(300, '\''), name, "e"));
}

TEST(Zeldump, SpellsEveryTextSoThatTheReaderGivesItBack) {
  // Texts that a quoted spelling with every quote, apostrophe and backslash
  // escaped does not give back (the byte behind an escape pair is never an
  // escape), and the plain ones, which stay as they are.
  const struct {
    std::string text;
    std::string spelling;  // empty: any that reads back
  } cases[] = {
      {"C\\DOS,x=y%\x83\x5c", "C\\DOS,x=y%\x83\x5c"}, {"plain", "plain"}, {"C:\\DOS", ""},
      {"\\'sa", "\\'sa"}, {"\\'", "\\'"},   {"\"\"", ""},  {" \\\\", ""}, {"''", ""},
      {"\\\\'", ""},      {"a b\"c'd\\e:", ""}, {"\x83\x5c'x", ""}, {"\x83\x5c\"", ""}, {"x\\\"y", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const std::optional<std::string> spelt = spelling_of(c.text);
    ASSERT_TRUE(spelt);
    if (!c.spelling.empty()) {
      EXPECT_EQ(*spelt, c.spelling);
    }
    EXPECT_EQ(read_back(*spelt), c.text) << *spelt;
  }
  // Every text of these bytes, as random as the seed makes them.
  static constexpr char kBytes[] = {'a', ' ', '\t', '"', '\'', '\\', ':', ',', '=', '%', '\x83', '\x5c', '\x7c', '\x81'};
  std::mt19937 random(20261221);
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 14, ' ');
    for (char& c : text) c = kBytes[random() % sizeof kBytes];
    const std::optional<std::string> spelt = spelling_of(text);
    ASSERT_TRUE(spelt) << testing::PrintToString(text);
    ASSERT_EQ(read_back(*spelt), text) << testing::PrintToString(text) << " spelt " << testing::PrintToString(*spelt);
  }
  // Bytes no statement holds.
  for (const std::string& text : {std::string("a;b"), std::string("ab;"), std::string("a\0b", 3),
                                  std::string("a\rb"), std::string("a\nb"), std::string("a\x1a")})
    EXPECT_FALSE(spelling_of(text)) << testing::PrintToString(text);
}

TEST(Zeldump, RecoversTheLayersOfTheCommentFileName) {
  // Each name written over the ones before; one a byte shorter than the
  // one before leaves two zero bytes side by side.
  const struct {
    const char* config;
    const char* last;
  } cases[] = {
      {"*OTHER\ncmtfile=abcdefghij\ncmtfile=xy\ncmtfile=12\n", "cmtfile=12\n"},
      {"*OTHER\ncmtfile=abcdefg\ncmtfile=abcdef\n", "cmtfile=abcdef\n"},  // within "dirq.dat"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    test::Result r = test::compile(c.config);
    ASSERT_EQ(r.status, 0);
    RecoveredConfig recovered = recover(r);
    EXPECT_TRUE(recovered.problems.empty()) << testing::PrintToString(recovered.problems);
    EXPECT_NE(recovered.text.find(c.last), std::string::npos);
  }
}

TEST(Zeldump, RefusesDamagedFiles) {
  test::Result r = test::compile("*MACRO\n>a=[f1]%help\nbeep\n*MENU\n>m=1,2,3,t\n-i\n");
  ASSERT_EQ(r.status, 0);
  const std::string good = r.image;
  auto set_word = [](std::string s, uint32_t offset, uint16_t w) {
    put_word(s.data() + offset, w);
    return s;
  };
  const TextSizes sizes = *ImageView(good).sizes();
  const uint32_t help_offsets = block_offset(Block::help_offsets, sizes);
  const uint32_t titles = block_offset(Block::menu_title_offsets, sizes);
  std::string bad_mark = good;
  bad_mark[kVersionMarkOffset] = 'Z';
  std::string bad_banner = good;
  bad_banner[470] = '?';
  // macro_code is 0 (label a), 0x1d 0 (beep), 0 (the end).
  auto set_bytes = [](std::string s, uint32_t offset, std::string_view bytes) {
    s.replace(offset, bytes.size(), bytes);
    return s;
  };
  const uint32_t code = block_offset(Block::macro_code, sizes);
  const uint32_t tree = block_offset(Block::treedir_text, sizes);
  const uint32_t help = block_offset(Block::help_text, sizes);
  const struct {
    const char* what;
    std::string file;
    std::string error;  // the start of the message
  } cases[] = {
      {"version mark", bad_mark, "not ZEL's program file"},
      {"banner", bad_banner, "no custom data image"},
      {"truncated", good.substr(0, good.size() - 1), "help_text: the file ends inside"},
      {"cut in the middle", good.substr(0, 9000), "key_bindings: the file ends inside"},
      {"size beyond capacity", set_word(good, 488, 12000), "macro_code: 12000 bytes"},
      {"size beyond the file", set_word(good, 494, 5000), "help_text: the file ends inside"},
      {"longer file", good + "x", "help_text: the file goes on 1 bytes"},
      {"help offset outside", set_word(good, help_offsets + 2 * 392, 500), "help_offsets: entry 392"},
      {"title offset outside", set_word(good, titles, 4000), "menu_title_offsets: entry 0"},
      {"head only", good.substr(0, 463), "no custom data image"},
      {"unterminated record", set_bytes(good, code + 2, "xy"), "macro_code: the record at offset 1 is not terminated"},
      {"code 85", set_bytes(good, code + 1, "\x55"), "macro_code: the record at offset 1 has no command of code 85"},
      {"no zero in treedir_text", set_bytes(good, tree, "x"), "treedir_text: does not begin and end with a zero byte"},
      {"help_text starts with a byte", set_bytes(good, help, "x"), "help_text: does not begin and end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(decode_image(c.file, error));
    EXPECT_TRUE(error.starts_with(c.error)) << error;
  }
  std::string error;
  EXPECT_TRUE(decode_image(good, error)) << error;
}

TEST(Zeldump, ATextBlockWithoutAZeroByteIsNamedAsSuch) {
  // Not by the offsets that would point into it.
  std::string error;
  test::Result plain = test::compile("*COLOR\nframe=1\n");
  ASSERT_EQ(plain.status, 0);
  for (Block b : {Block::menu_text, Block::treedir_text, Block::help_text}) {
    std::string file = plain.image;
    file[block_offset(b, *ImageView(file).sizes())] = 'x';
    EXPECT_FALSE(decode_image(file, error));
    EXPECT_EQ(error, std::string(spec(b).name) + ": does not begin and end with a zero byte");
  }
}

TEST(Zeldump, SaysWhatNoConfigurationCanProduce) {
  test::Result r = test::compile("*MACRO\n>a\nbeep\n>b\n");
  ASSERT_EQ(r.status, 0);
  const uint32_t entries = block_offset(Block::macro_entry_offsets, *ImageView(r.image).sizes());
  const struct {
    int label;
    uint16_t offset;
    const char* problem;
  } cases[] = {
      {5, 60000, "macro_entry_offsets: label 5 lies beyond every record"},
      {1, 2, "macro_entry_offsets: label 1 does not follow a label record"},
  };
  for (const auto& c : cases) {
    std::string file = r.image;
    put_word(file.data() + entries + 2 * c.label, c.offset);
    std::string error;
    auto image = decode_image(file, error);
    ASSERT_TRUE(image) << error;
    RecoveredConfig recovered = recover_config(*image, file);
    EXPECT_NE(std::find(recovered.problems.begin(), recovered.problems.end(), c.problem), recovered.problems.end())
        << c.problem;
  }
}

TEST(Zeldump, NumbersOfAMenuWithoutATitleAreAProblem) {
  test::Result r = test::compile("*MENU\n>m=1,2,3,t\n-i\n");
  ASSERT_EQ(r.status, 0);
  for (const Block numbers : {Block::menu_numbers_1, Block::menu_numbers_2, Block::menu_numbers_3}) {
    SCOPED_TRACE(spec(numbers).name);
    std::string file = r.image;
    put_word(file.data() + block_offset(numbers, *ImageView(file).sizes()) + 2 * 5, 7);
    std::string error;
    auto image = decode_image(file, error);
    ASSERT_TRUE(image) << error;
    const RecoveredConfig recovered = recover_config(*image, file);
    EXPECT_NE(std::find(recovered.problems.begin(), recovered.problems.end(),
                        "menu_numbers: menu 5 has numbers but no title"),
              recovered.problems.end())
        << testing::PrintToString(recovered.problems);
  }
}

// Beyond the stream a label is rebuilt by start labels defined again
// before it, up to a run of 2048 of them; one farther lies beyond every
// record.
TEST(Zeldump, ALabelFarBeyondTheStreamIsAProblem) {
  test::Result r = test::compile("*MACRO\n>a\nbeep\n>b\n");
  ASSERT_EQ(r.status, 0);
  const TextSizes sizes = *ImageView(r.image).sizes();
  const uint32_t entries = block_offset(Block::macro_entry_offsets, sizes);
  // Label b owns the record at the stream's end; the next place is behind it.
  const uint32_t next = sizes.macro_code;
  for (const uint32_t gap : {2048u, 2049u}) {
    SCOPED_TRACE(gap);
    std::string file = r.image;
    put_word(file.data() + entries + 2 * 3, static_cast<uint16_t>(next + gap + 1));
    std::string error;
    auto image = decode_image(file, error);
    ASSERT_TRUE(image) << error;
    const RecoveredConfig recovered = recover_config(*image, file);
    const bool beyond = std::find(recovered.problems.begin(), recovered.problems.end(),
                                  "macro_entry_offsets: label 3 lies beyond every record") != recovered.problems.end();
    EXPECT_EQ(beyond, gap > 2048) << testing::PrintToString(recovered.problems);
    // Up to the bound the gap is rebuilt by start labels; beyond it none is
    // written for a label that is dropped.
    size_t starts = 0;
    for (size_t at = recovered.text.find("\n>start\n"); at != std::string::npos;
         at = recovered.text.find("\n>start\n", at + 1))
      ++starts;
    EXPECT_EQ(starts, gap > 2048 ? 0u : size_t{gap});
  }
}

// Digits no compiler writes (too many for a label index) are a problem of
// the image, reported like any other, not a stop.
TEST(Zeldump, OversizedIndicesAreProblems) {
  test::Result r = test::compile("*MACRO\n>a\njump,a\nextexec,g\n*EXECNAME\n>g\n-*.x=>a\n");
  ASSERT_EQ(r.status, 0);
  const std::string huge = "99999999999";
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    std::string error;
    auto image = decode_image(r.image, error);
    ASSERT_TRUE(image) << error;
    for (MacroRecord& record : image->records) {
      if (which == 0 && kMacroCommands[record.code] == "jump") record.argument = huge;
      if (which == 1 && kMacroCommands[record.code] == "extexec") record.argument = huge;
    }
    if (which == 2) {
      Tables& t = *image->tables;
      const std::string command = ">" + huge;
      std::copy(command.begin(), command.end() + 1, t.launch_text.begin());
      t.launch_text_size = static_cast<uint16_t>(command.size() + 1);
    }
    RecoveredConfig recovered;
    ASSERT_NO_THROW(recovered = recover_config(*image, r.image));
    EXPECT_FALSE(recovered.problems.empty());
  }
}

TEST(Zeldump, MadeUpNamesAreShort) {
  const std::pair<int, const char*> cases[] = {{0, "a"}, {25, "z"}, {26, "A"}, {51, "Z"}, {52, "aa"},
                                               {53, "ab"}, {103, "aZ"}, {104, "ba"}, {1022, "sI"}};
  for (const auto& [number, name] : cases) EXPECT_EQ(made_up_name(number), name) << number;
}

// Lines that the reader only just keeps (256 characters) come back no
// longer than they were.
TEST(Zeldump, LongLinesStillFitTheReader) {
  const std::string config = "*MENU\n>m=,,,"
      + std::string(248, 'T') + "\n-" + std::string(255, 'I') + "\n>n=1,2,3," + std::string(247, 't') +
      "\n*EXECNAME\n>g\n-*.TXT=" + std::string(249, 'C') + "\n-*.DOC=>a\n"
      "*MACRO\n>a=[f1]%" + std::string(248, 'H') + "\nexec," + std::string(251, 'E') + "\nmenu,n\n"
      "extexec,g\n>b=[f2]%\"" + std::string(243, 'h') + " x\"\n";
  for (size_t start = 0, end; start < config.size(); start = end + 1) {
    end = config.find('\n', start);
    ASSERT_LE(end - start, kLineLimit);
  }
  test::Result r = test::compile(config);
  ASSERT_EQ(r.status, 0) << test::utf8(r.output);
  RecoveredConfig recovered = recover(r);
  EXPECT_TRUE(recovered.problems.empty()) << testing::PrintToString(recovered.problems);
  for (size_t start = 0, end; start < recovered.text.size(); start = end + 1) {
    end = recovered.text.find('\n', start);
    EXPECT_LE(end - start, kLineLimit) << recovered.text.substr(start, 40);
  }
}

TEST(Zeldump, ListsTheImage) {
  test::Result r = test::compile(
      "*COLOR\nframe=7\n*MACRO\n>start=[f2]%Top\n>cp=[f1],^(c)%Copy\njump,cp\n>u=()\n*TREEDIR\nC=x\n"
      "*EXECNAME\n>g\n-*.TXT=edit\n*MENU\n>m=1,2,3,Title\n-Item\n*FUNCKEY\n>1=Cap\n");
  ASSERT_EQ(r.status, 0) << test::utf8(r.output);
  const std::string text = listing_of(r);
  for (const char* expected :
       {"  macro_code_size 6, launch_text_size 5, menu_text_size 12, help_text_size 10, treedir_text_size 3\n",
        "  frame = 7\n", "  item = 6  (default)\n", "     [ f1 ]\tlabel 1  help \"Copy\"\n",
        "     [ f2 ]\tlabel 0  help \"Top\"\n", "    ^[ c ]\tlabel 1\n", "     [  ]\tlabel 2\n", "  0: label 0\n",
        "  1: label 1\n", "  2: jump,1\n", "    label 1 at 2\n", "  C: \"x\"\n", "comment file name \"dirq.dat\"",
        "  group 0 entry 0: \"*.TXT\" = \"edit\"\n", "  menu_current 0, menu_item_count 1\n",
        "  menu 0: 1, 2, 3, \"Title\"\n", "    - \"Item\"\n", "  bank 1 slot 0: \"Cap\"\n"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  for (const char* header : {"[ sizes ]\n", "[ *COLOR ]\n", "[ *OTHER ]\n", "[ key bindings ]\n",
                             "[ *MACRO: macro_code ]\n", "[ *FUNCKEY ]\n"})
    EXPECT_NE(text.find(header), std::string::npos) << header;
  EXPECT_TRUE(text.ends_with("[ *TREEDIR ]\n  C: \"x\"\n")) << text.substr(text.size() - 100);
  // Unused entries are left out.
  const size_t launch = text.find("[ *EXECNAME ]\n"), menus = text.find("[ *MENU ]\n");
  ASSERT_LT(launch, menus);
  EXPECT_EQ(text.substr(launch, menus - launch), "[ *EXECNAME ]\n  group 0 entry 0: \"*.TXT\" = \"edit\"\n");
}

TEST(Zeldump, ListsTheLabelsOfARecordAndNoMore) {
  // A label record at offset 119, and launch_text (which follows the entry
  // offsets in the tables) beginning with bytes that read 120 as a word.
  test::Result r = test::compile("*MACRO\n>a\nmessage," + std::string(116, 'm') + "\n>b\n*EXECNAME\n>g\n-*.x=x\n");
  ASSERT_EQ(r.status, 0) << test::utf8(r.output);
  const std::string text = listing_of(r);
  EXPECT_NE(text.find("  119: label 2\n"), std::string::npos) << text.substr(0, 2000);
}

// Configurations whose images only a careful --config brings back; the
// round trip of every compiled image checks them.
TEST(Zeldump, RecoversTheCornersOfTheLanguage) {
  const char* configs[] = {
      "*MACRO\n>a\n>b\n>c\n>d\n>e\n>f\n>g\n>h\n>i\n>j\njump,i\njump,j\n",  // indices 9 and 10
      "*MACRO\n>a=[]]%close\n>b=)]\n",                                         // the ']' key
      "*EXECNAME\n>g\n-=first\n-*.x=second\n",                                // an empty pattern at offset 0
      "*MENU\n>m=,,5,third only\n-i\n",
      "*COLOR\nframe=1\n",                                                    // no menus at all
  };
  for (const char* config : configs) {
    SCOPED_TRACE(config);
    test::Result r = test::compile(config);
    ASSERT_EQ(r.status, 0) << test::utf8(r.output);
    RecoveredConfig recovered = recover(r);
    EXPECT_TRUE(recovered.problems.empty()) << testing::PrintToString(recovered.problems);
  }
}

// Images that no configuration gives: each names what it cannot reproduce.
TEST(Zeldump, NamesWhatADamagedImageHolds) {
  const struct {
    const char* config;
    std::function<void(DecodedImage&)> damage;
    const char* problem;  // part of one of the problems
  } cases[] = {
      {"*MACRO\n>a\nbeep\n>b\n",
       [](DecodedImage& d) { d.tables->macro_entry_offsets[2] = d.tables->macro_entry_offsets[1]; },
       "two labels share a record"},
      {"*MACRO\n>a=[f1]%help\n", [](DecodedImage& d) { d.tables->help_text[2] = 0x1a; },
       "help_text: holds a byte no statement can hold"},
      {"*FUNCKEY\n>0=ab\n", [](DecodedImage& d) { d.tables->funckey_labels[1] = ','; },
       "a caption holds ','"},
      {"*EXECNAME\n>g\n-ab=c\n", [](DecodedImage& d) { d.tables->launch_patterns[1] = '='; },
       "a pattern holds '='"},
      {"*MENU\n>m=,,,t\n-ab\n", [](DecodedImage& d) { d.tables->menu_text[4] = '='; }, "an item holds '='"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    test::Result r = test::compile(c.config);
    ASSERT_EQ(r.status, 0);
    std::string error;
    auto image = decode_image(r.image, error);
    ASSERT_TRUE(image) << error;
    c.damage(*image);
    RecoveredConfig recovered = recover_config(*image, r.image);
    EXPECT_NE(std::find_if(recovered.problems.begin(), recovered.problems.end(),
                           [&](const std::string& p) { return p.find(c.problem) != std::string::npos; }),
              recovered.problems.end())
        << testing::PrintToString(recovered.problems);
  }

  // A reference to label 65535 or to group 7 is an index, only one of
  // nothing the configuration has.
  test::Result r = test::compile("*MACRO\n>a\njump,a\nextexec,g\n*EXECNAME\n>g\n");
  std::string error;
  auto image = decode_image(r.image, error);
  ASSERT_TRUE(image) << error;
  for (MacroRecord& record : image->records) {
    if (kMacroCommands[record.code] == "jump") record.argument = "65535";
    if (kMacroCommands[record.code] == "extexec") record.argument = "7";  // beyond the 5 groups
  }
  RecoveredConfig recovered = recover_config(*image, r.image);
  EXPECT_FALSE(recovered.problems.empty());
  for (const std::string& p : recovered.problems) EXPECT_EQ(p.find("is no label index"), std::string::npos) << p;
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

std::unique_ptr<DecodedImage> decoded(const std::string& config) {
  const test::Result r = test::compile(config);
  EXPECT_EQ(r.status, 0) << r.output;
  std::string error;
  auto image = decode_image(r.image, error);
  EXPECT_TRUE(image) << error;
  return image;
}

TEST(ZeldumpDiff, EachChangeIsOneLineByName) {
  const std::string base =
      "*COLOR\nframe=5\n*OTHER\ncmtfile=memo.dat\n*MACRO\n>start\nredisp\n>a=[f1]%Copy\ncopy\n"
      "*EXECNAME\n>g\n-*.TXT=view\n*MENU\n>m=1,2,3,Files\n-Copy\n*FUNCKEY\n>0=Help\n*TREEDIR\nC=x\n";
  struct Row {
    std::string from, to;  // a change of the base configuration
    std::string line;
  };
  const Row rows[] = {
      {"frame=5", "frame=6", "*COLOR frame: 5 -> 6"},
      {"cmtfile=memo.dat", "cmtfile=note.dat", "comment file: \"memo.dat\" -> \"note.dat\""},
      {"[f1]%Copy", "[f1]%Kopie", "key  [ f1 ]: label 1  help \"Copy\" -> label 1  help \"Kopie\""},
      {"[f1]%Copy", "^[f1]%Copy", "- key  [ f1 ]: label 1  help \"Copy\""},
      {"copy\n", "copy\nbeep\n", "macro label 1: copy -> copy; beep"},
      {"-*.TXT=view", "-*.DOC=view", "launch group 0 entry 0: \"*.TXT\" = \"view\" -> \"*.DOC\" = \"view\""},
      {">m=1,2,3,Files", ">m=1,2,4,Files", "menu 0: 1, 2, 3, \"Files\" -> 1, 2, 4, \"Files\""},
      {"-Copy\n", "-Copy\n-Move\n", "+ menu 0 item 1: \"Move\""},
      {">0=Help", ">0=Hilfe", "caption bank 0 slot 0: \"Help\" -> \"Hilfe\""},
      {"C=x", "D=x", "- drive C: \"x\""},
  };
  const auto a = decoded(base);
  EXPECT_EQ(diff_images(*a, *decoded(base)), std::vector<std::string>{});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.to);
    std::string changed = base;
    changed.replace(changed.find(row.from), row.from.size(), row.to);
    const std::vector<std::string> lines = diff_images(*a, *decoded(changed));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], row.line);
  }
  // A macro inserted: its lines and its key's, and one line for the labels
  // behind it, whose numbers moved; the keys and jumps that name them are
  // the same.
  const std::string macros = "*MACRO\n>a=[f1]\nbeep\n>b=[f2]\nexec,x\njump,a\n>c=[f4]\njump,b\n*EXECNAME\n>g\n-*.x=>c\n";
  std::string inserted = macros;
  inserted.replace(inserted.find(">b="), 0, ">n=[f3]\nmessage,new\n");
  EXPECT_EQ(diff_images(*decoded(macros), *decoded(inserted)),
            (std::vector<std::string>{"+ key  [ f3 ]: label 2", "+ macro label 2: message,new",
                                      "2 macro labels have another number, with the same commands"}));
  // Macros alike are matched in their order; a jump that names another
  // label is a change, though its text is the same.
  const std::string alike = "*MACRO\n>a\nbeep\n>b\nbeep\n>c\njump,a\n";
  std::string retargeted = alike;
  const std::string pair = ">a\nbeep\n>b\nbeep\n";
  retargeted.replace(retargeted.find(pair), pair.size(), ">b\nbeep\n>a\nbeep\n");
  EXPECT_EQ(diff_images(*decoded(alike), *decoded(alike)), std::vector<std::string>{});
  EXPECT_EQ(diff_images(*decoded(alike), *decoded(retargeted)),
            std::vector<std::string>{"macro label 3: jump,1 -> jump,2"});

  // A part only the new image has comes last, marked "+".
  std::string more = base;
  more.replace(more.find("C=x"), 3, "C=x\nE=y");
  EXPECT_EQ(diff_images(*a, *decoded(more)), std::vector<std::string>{"+ drive E: \"y\""});
}

}  // namespace
}  // namespace zel
