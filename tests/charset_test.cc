// SPDX-License-Identifier: MIT
// Configurations in UTF-8: read with --input-charset=utf-8, warned of
// without it.
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/charset.h"
#include "base/diagnostics.h"
#include "compile/compile.h"
#include "image/image.h"
#include "base/files.h"
#include "compile_fixture.h"
#include "test_support.h"

namespace zel {
namespace {

using test::BinaryRun;
using test::read_file;
using test::run_binary;
using test::run_shell;
using test::TempDir;
using test::write_file;

using test::Findings;

Findings compile(const std::map<std::string, std::string>& files, InputCharset charset) {
  return test::findings_of(files, {}, charset);
}

TEST(Charset, Utf8ChecksCharactersNotJustBytes) {
  struct Case {
    std::string bytes;
    bool valid, multibyte;
  };
  const Case cases[] = {
      {"ascii", true, false},        {"表", true, true},          {"\xEF\xBB\xBF", true, true},
      {"\xDF\xBF", true, true},     {"\xF4\x8F\xBF\xBF", true, true},  // the last of two and four bytes
      {"\x95\x5C", false, false},    {"\xC0\xAF", false, false},  // overlong
      {"\xED\xA0\x80", false, false},  // a surrogate
      {"\xE8\xA1", false, false},    {"\xF4\x90\x80\x80", false, false},
  };
  for (const Case& c : cases) {
    bool multibyte = false;
    EXPECT_EQ(is_valid_utf8(c.bytes, &multibyte), c.valid) << test::utf8(c.bytes);
    if (c.valid) {
      EXPECT_EQ(multibyte, c.multibyte);
    }
  }
}

TEST(Charset, AUtf8FileCompilesAsItsShiftJisTwin) {
  const std::string sjis = test::sjis_of("*TREEDIR\nC=\"表ソ\\\\x\"\n*MENU\n>m=1,2,3,ﾒﾆｭｰ\n-項目\n");
  const std::string utf8 = "*TREEDIR\nC=\"表ソ\\\\x\"\n*MENU\n>m=1,2,3,ﾒﾆｭｰ\n-項目\n";
  const Findings from_sjis = compile({{"zel.cfg", sjis}}, InputCharset::sjis);
  const Findings from_utf8 = compile({{"zel.cfg", utf8}}, InputCharset::utf8);
  EXPECT_EQ(from_sjis.all, std::vector<std::string>{});
  EXPECT_EQ(from_utf8.all, std::vector<std::string>{});
  EXPECT_TRUE(from_sjis.image == from_utf8.image);
  // A byte order mark at the start is no part of the first line.
  EXPECT_TRUE(compile({{"zel.cfg", std::string(kUtf8Bom) + utf8}}, InputCharset::utf8).image == from_utf8.image);
}

TEST(Charset, AutomaticReadsEachFileAsItsBytesSay) {
  // A UTF-8 configuration including a Shift_JIS file, and the other way
  // round: each file read as its bytes say gives the image of the pair in
  // Shift_JIS.
  const std::string top = "#include,keys.cfg\n*TREEDIR\nC=\"表ソ\"\n", keys = "*MENU\n>m=1,2,3,ﾒﾆｭｰ\n-項目\n";
  const Findings sjis = compile({{"zel.cfg", test::sjis_of(top)}, {"keys.cfg", test::sjis_of(keys)}}, InputCharset::sjis);
  EXPECT_EQ(sjis.all, std::vector<std::string>{});
  for (const bool utf8_top : {true, false}) {
    SCOPED_TRACE(utf8_top ? "UTF-8 includes Shift_JIS" : "Shift_JIS includes UTF-8");
    const Findings mixed = compile({{"zel.cfg", utf8_top ? top : test::sjis_of(top)},
                                    {"keys.cfg", utf8_top ? test::sjis_of(keys) : keys}},
                                   InputCharset::automatic);
    EXPECT_EQ(mixed.all, std::vector<std::string>{});
    EXPECT_TRUE(mixed.image == sjis.image);
  }
  // ASCII alone, or bytes that are no UTF-8, are Shift_JIS; a mark or a
  // character of several bytes of valid UTF-8 is UTF-8 (up to a Ctrl-Z).
  EXPECT_EQ(charset_of_bytes("*TREEDIR\nC=x\n"), InputCharset::sjis);
  EXPECT_EQ(charset_of_bytes(test::sjis_of("C=表\n")), InputCharset::sjis);
  EXPECT_EQ(charset_of_bytes("C=表\n"), InputCharset::utf8);
  EXPECT_EQ(charset_of_bytes(std::string(kUtf8Bom) + "C=x\n"), InputCharset::utf8);
  EXPECT_EQ(charset_of_bytes("C=表\n\x1A\xFF"), InputCharset::utf8);
  // Read as UTF-8, a Shift_JIS file is said to look like one, once, at its
  // first line that did not convert.
  const Findings wrong = compile({{"zel.cfg", test::sjis_of("*TREEDIR\nC=x\nD=表\nE=項\n")}}, InputCharset::utf8);
  EXPECT_EQ(wrong.all, (std::vector<std::string>{"zel.cfg:3:unconvertible_line:", "zel.cfg:4:unconvertible_line:",
                                                 "zel.cfg:3:W-sjis-input:"}));
}

TEST(Charset, StatsSayHowEachFileWasRead) {
  TempDir dir;
  write_file(dir.file("zel.cfg"), "#include,keys.cfg\n*TREEDIR\nC=\"表\"\n");
  write_file(dir.file("keys.cfg"), test::sjis_of("*TREEDIR\nD=\"項\"\n"));
  const BinaryRun r = run_binary(dir, "--check --stats --input-charset=auto zel.cfg");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(r.errors.ends_with("zelcust: read zel.cfg as UTF-8\nzelcust: read keys.cfg as Shift_JIS\n")) << r.errors;
  // Without it, Shift_JIS as ever, and the UTF-8 file is warned of.
  const BinaryRun plain = run_binary(dir, "--check --stats zel.cfg");
  EXPECT_NE(plain.errors.find("W-utf8-input"), std::string::npos) << plain.errors;
  EXPECT_TRUE(plain.errors.ends_with("zelcust: read zel.cfg as Shift_JIS\nzelcust: read keys.cfg as Shift_JIS\n"))
      << plain.errors;
}

TEST(Charset, LinesThatDoNotConvertAreErrorsAtTheirLines) {
  // é has no Shift_JIS form; 0xFF is no UTF-8.
  const Findings c = compile({{"zel.cfg", "*TREEDIR\nC=café\nD=x\nE=\xFF\n"}}, InputCharset::utf8);
  EXPECT_EQ(c.all, (std::vector<std::string>{"zel.cfg:2:unconvertible_line:", "zel.cfg:4:unconvertible_line:"}));
  // Nothing of such a line is acted on: an #include in it opens no name cut
  // short ("x" is there, and would be compiled).
  const Findings include = compile({{"zel.cfg", "#include,x\xC0\xAE.cfg\n"}, {"x", "*NOPE\n"}}, InputCharset::utf8);
  EXPECT_EQ(include.all, std::vector<std::string>{"zel.cfg:1:unconvertible_line:"});
  // The limit of a line counts its Shift_JIS bytes: 200 kanji are 600 bytes
  // of UTF-8 and 400 of Shift_JIS, cut at 256 like any line, and a cut never
  // leaves half a character.
  std::string kanji;
  for (int i = 0; i < 200; ++i) kanji += "表";
  const Findings cut = compile({{"zel.cfg", "*TREEDIR\nC=" + kanji + "\n"}}, InputCharset::utf8);
  EXPECT_EQ(cut.all, std::vector<std::string>{"zel.cfg:2:W-line-cut:"});
  // A half-width kana is three bytes of UTF-8 and one of Shift_JIS: such a
  // line is cut before its conversion, and never inside a character.
  std::string kana;
  for (int i = 0; i < 300; ++i) kana += "ｱ";
  EXPECT_EQ(compile({{"zel.cfg", "*TREEDIR\nC=xy" + kana + "\n"}}, InputCharset::utf8).all,
            std::vector<std::string>{"zel.cfg:2:W-line-cut:"});
  // The raw cut at three times the limit, inside a character of every
  // length and lead byte class: what is left of it is dropped, never
  // converted as a fault.
  for (std::string_view character : {"\xC2\xA7", "\xDF\xBF", "\xE0\xA0\x80", "\xEF\xBD\xB1", "\xF0\x90\x80\x80",
                                      "\xF4\x8F\xBF\xBF"}) {
    for (size_t kept = 1; kept < character.size(); ++kept) {
      const std::string line = "C=" + std::string(3 * kLineLimit - 2 - kept, 'a') + std::string(character);
      SCOPED_TRACE(testing::PrintToString(std::string(character)) + " cut behind " + std::to_string(kept));
      EXPECT_EQ(compile({{"zel.cfg", "*TREEDIR\n" + line + "\n"}}, InputCharset::utf8).all,
                std::vector<std::string>{"zel.cfg:2:W-line-cut:"});
    }
  }
  // A character that ends at the cut is whole and kept: these have no
  // Shift_JIS form, and say so.
  for (std::string_view character : {"\xDF\xBF", "\xE0\xA0\x80", "\xF0\x90\x80\x80"}) {
    const std::string line = "C=" + std::string(3 * kLineLimit - 2 - character.size(), 'a') + std::string(character);
    SCOPED_TRACE(testing::PrintToString(std::string(character)) + " at the cut");
    EXPECT_EQ(compile({{"zel.cfg", "*TREEDIR\n" + line + "b\n"}}, InputCharset::utf8).all,
              (std::vector<std::string>{"zel.cfg:2:unconvertible_line:", "zel.cfg:2:W-line-cut:"}));
  }
  std::string short_kanji;
  for (int i = 0; i < 127; ++i) short_kanji += "表";  // "C=" and 254 bytes
  EXPECT_TRUE(compile({{"zel.cfg", "*TREEDIR\nC=" + kanji + "\n"}}, InputCharset::utf8).image ==
              compile({{"zel.cfg", test::sjis_of("*TREEDIR\nC=" + short_kanji + "\n")}}, InputCharset::sjis).image);
}

TEST(Charset, AUtf8FileReadAsShiftJisIsWarnedOfOnce) {
  const struct {
    std::string text;
    std::vector<std::string> all;
  } rows[] = {
      {"*TREEDIR\nC=表\nD=ソ\n", {"zel.cfg:1:W-utf8-input:"}},
      {std::string(kUtf8Bom) + "*TREEDIR\n",
       {"zel.cfg:1:W-utf8-input:", "zel.cfg:1:unknown_color_item:" + std::string(kUtf8Bom) + "*TREEDIR"}},
      // A byte order mark tells of UTF-8 also where Shift_JIS text follows.
      {std::string(kUtf8Bom) + test::sjis_of("*TREEDIR\nC=表\n"),
       {"zel.cfg:1:W-utf8-input:", "zel.cfg:1:unknown_color_item:" + std::string(kUtf8Bom) + "*TREEDIR",
        "zel.cfg:2:unknown_color_item:C"}},
      {"*TREEDIR\nC=plain ascii\n", {}},
      // A later line that is no UTF-8 says the file is none, wherever its
      // Shift_JIS bytes lie among the blocks of 16 the line is read in.
      {"*TREEDIR\nC=表\n" + test::sjis_of("D=表\n"), {}},
      {"*TREEDIR\nC=表\n" + test::sjis_of("D=0123456789abc表\n"), {}},
      {"*TREEDIR\nC=表\n" + test::sjis_of("D=表0123456789abcdefghij\n"), {}},
      {test::sjis_of("; 0123456789abcd表\n") + "*TREEDIR\nC=表\n", {}},  // also where the first line is none
      {test::sjis_of("*TREEDIR\nC=表\n"), {}},
      // Once a line has said so, a later one read the slow way (here, a line
      // that is cut) does not make it UTF-8 again.
      {test::sjis_of("*TREEDIR\nC=表\n") + "D=" +
           [] {
             std::string kanji;  // 252 bytes of UTF-8: the cut falls behind "ab"
             for (int i = 0; i < 84; ++i) kanji += "表";
             return kanji;
           }() +
           "abcdef\n",
       {"zel.cfg:3:W-line-cut:"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(compile({{"zel.cfg", row.text}}, InputCharset::sjis).all, row.all);
  }
}

TEST(Charset, TheExampleInUtf8GivesTheSameImage) {
  TempDir dirs[2];
  for (int utf8 = 0; utf8 < 2; ++utf8) {
    for (const char* name : {"zel.cfg", "keys.cfg"}) {
      const std::string source = std::string(ZELCUST_SOURCE_DIR) + "/examples/" + name;
      if (utf8)
        ASSERT_EQ(run_shell(dirs[1], "iconv -f CP932 -t UTF-8 '" + source + "' > " + name).status, 0);
      else
        write_file(dirs[0].file(name), read_file(source));
    }
    write_file(dirs[utf8].file("zel.com"), test::standin_head());
    BinaryRun r = run_binary(dirs[utf8], std::string(utf8 ? "--input-charset=utf-8 " : "") + "zel.cfg zel.com");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
  }
  EXPECT_EQ(read_file(dirs[0].file("zel.com")), read_file(dirs[1].file("zel.com")));
  // Without the option, each file is warned of.
  BinaryRun warned = run_binary(dirs[1], "--check --diagnostics=gnu --lang=en zel.cfg");
  EXPECT_NE(warned.errors.find("zel.cfg:1: warning: this file looks like UTF-8; read it with "
                               "--input-charset=utf-8 [W-utf8-input]"),
            std::string::npos)
      << warned.errors;
  EXPECT_NE(warned.errors.find("keys.cfg:1: warning: this file looks like UTF-8"), std::string::npos);
}

TEST(Charset, AnIncludeNameInUtf8IsTheFileOfThatName) {
  TempDir dir;
  write_file(dir.file("設定.cfg"), "*MACRO\n>a=[nokey]%x\nbeep\n");
  write_file(dir.file("zel.cfg"), "#include,設定.cfg\n");
  BinaryRun r = run_binary(dir, "--check --input-charset=utf-8 --diagnostics=gnu --lang=en zel.cfg");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("設定.cfg:2: error: unknown key name 'nokey' [E2]"), std::string::npos) << r.errors;
  // A fatal stop names a missing UTF-8 file as it is, in every form.
  write_file(dir.file("zel.cfg"), "#include,無い.cfg\n");
  for (const char* form : {"gnu", "json"}) {
    BinaryRun fatal = run_shell(dir, std::string("LC_ALL=C.UTF-8 ") + test::kZelcust +
                                         " --check --input-charset=utf-8 --lang=en --diagnostics=" + form + " zel.cfg");
    EXPECT_EQ(fatal.status, 4);
    EXPECT_NE(fatal.errors.find("File not found[無い.cfg]: No such file or directory"), std::string::npos)
        << form << " " << fatal.errors;
  }
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

TEST(Charset, ZeldumpWritesTheConfigurationInTheEncodingAskedFor) {
  TempDir dir;
  // ≒ is 0x81E0 and also 0x8790 in code page 932; only the first comes back
  // from UTF-8.
  const std::string config = test::sjis_of("*MACRO\n>a=[f1]%\"表示\"\nbeep\n>b=[f2]%\"") + "\x87\x90" + "\"\nbeep\n";
  write_file(dir.file("zel.cfg"), config);
  write_file(dir.file("zel.com"), test::standin_head());
  ASSERT_EQ(run_binary(dir, "zel.cfg zel.com").status, 0);
  BinaryRun sjis = run_binary(dir, "--config --output-charset=sjis zel.com", ZELDUMP_BINARY);
  BinaryRun plain = run_binary(dir, "--config zel.com", ZELDUMP_BINARY);
  EXPECT_EQ(sjis.status, 0);
  EXPECT_EQ(plain.status, 0);  // Shift_JIS into a pipe loses nothing
  EXPECT_EQ(sjis.output, plain.output);
  // A UTF-8 locale turns the listing to UTF-8, also into a pipe, but the
  // configuration stays a file zelcust reads as it is.
  BinaryRun under_utf8 = run_shell(dir, "LC_ALL=ja_JP.UTF-8 '" ZELDUMP_BINARY "' --config zel.com");
  EXPECT_EQ(under_utf8.status, 0);
  EXPECT_EQ(under_utf8.output, sjis.output);
  BinaryRun listing = run_binary(dir, "zel.com", ZELDUMP_BINARY);
  ASSERT_NE(listing.output.find(test::sjis_of("表示")), std::string::npos) << listing.output;
  EXPECT_EQ(run_shell(dir, "LC_ALL=C.UTF-8 '" ZELDUMP_BINARY "' zel.com | cat").output, test::utf8(listing.output));
  BinaryRun utf8 = run_binary(dir, "--config --output-charset=utf-8 zel.com", ZELDUMP_BINARY);
  EXPECT_EQ(utf8.status, 3);
  EXPECT_EQ(utf8.output, test::utf8(sjis.output));
  EXPECT_NE(utf8.errors.find("does not survive UTF-8: >b=[f2]%≒"),
            std::string::npos)
      << utf8.errors;

  // What survives comes back byte for byte.
  write_file(dir.file("zel.cfg"), test::sjis_of("*MACRO\n>a=[f1]%\"表示\\\\ソ\"\nbeep\n*TREEDIR\nC=\"C:\\\\ﾃｽﾄ\"\n"));
  ASSERT_EQ(run_binary(dir, "zel.cfg zel.com").status, 0);
  ASSERT_EQ(run_binary(dir, "--config --output-charset=utf-8 zel.com > back.cfg", ZELDUMP_BINARY).status, 0);
  write_file(dir.file("again.com"), test::standin_head());
  BinaryRun again = run_binary(dir, "--input-charset=utf-8 back.cfg again.com");
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(read_file(dir.file("again.com")), read_file(dir.file("zel.com")));
}

}  // namespace
}  // namespace zel
