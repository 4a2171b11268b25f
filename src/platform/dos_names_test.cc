// SPDX-License-Identifier: MIT
#include "platform/dos_names.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "test_support.h"

namespace zel {
namespace {

TEST(DosNames, BackslashesOutsideDoubleByteCharactersSeparate) {
  const std::string hyo = test::sjis_of("表");  // 0x95 0x5C
  const std::string so = test::sjis_of("ソ");   // 0x83 0x5C
  struct Case {
    std::string name, posix;
  };
  // In the third case the bytes are 95 5C 5C 83 5C. The byte after a first byte is skipped, so
  // only the middle 5C becomes '/'.
  const Case cases[] = {
      {"sub\\keys.cfg", "sub/keys.cfg"},
      {"\\a\\\\b", "/a//b"},
      {hyo + "\\" + so + ".cfg", hyo + "/" + so + ".cfg"},
      {"a/b", "a/b"},
      {std::string("\x95"), std::string("\x95")},  // a first byte at the end
      {"\xB1\\x", "\xB1/x"},  // a half-width kana is one byte
  };
  for (const Case& c : cases) EXPECT_EQ(with_slashes(c.name), c.posix) << test::utf8(c.name);
}

TEST(DosNames, LetterCaseCountsOnlyOutsideDoubleByteCharacters) {
  // 0x82 0x61 and 0x82 0x41 are two characters, not one in two cases.
  const std::string a = "\x82\x61", A = "\x82\x41";
  struct Case {
    std::string x, y;
    bool same;
  };
  // '[' and '{' differ by 0x20 just as 'A' and 'a' do, so folding that bit on every byte would
  // match them. A lone 0x82 is compared as a pair that substr cuts to one byte.
  const Case cases[] = {
      {"KEYS.CFG", "keys.cfg", true}, {"Keys.cfg", "keyS.CFG", true}, {"keys.cfg", "keys.cf", false},
      {"a[b", "A{B", false},          {a + "x", a + "X", true},       {a, A, false},
      {"\x82", "\x82", true},
  };
  for (const Case& c : cases) {
    // Both orders, since character bounds are taken from the first name only.
    EXPECT_EQ(same_name_ignoring_case(c.x, c.y), c.same) << c.x << " " << c.y;
    EXPECT_EQ(same_name_ignoring_case(c.y, c.x), c.same) << c.y << " " << c.x;
  }
}

TEST(DosNames, EachPartIsMatchedOnItsOwn) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.file("Conf/Keys"));
  test::write_file(dir.file("Conf/Keys/a.CFG"), "");
  // These two need a file system that tells case apart.
  test::write_file(dir.file("Conf/x.cfg"), "");
  test::write_file(dir.file("Conf/X.cfg"), "");
  std::string found;
  std::vector<std::string> matches;
  EXPECT_TRUE(find_ignoring_case(dir.file("CONF/keys/A.cfg"), found, matches));
  EXPECT_EQ(found, dir.file("Conf/Keys/a.CFG"));
  // '.' and '..' stay in the result, and x.cfg exists as written, so X.cfg beside it causes no
  // ambiguity.
  EXPECT_TRUE(find_ignoring_case(dir.file("conf/./KEYS/../x.cfg"), found, matches));
  EXPECT_EQ(found, dir.file("Conf/./Keys/../x.cfg"));
  EXPECT_TRUE(matches.empty());
  EXPECT_FALSE(find_ignoring_case(dir.file("conf/none.cfg"), found, matches));
  EXPECT_TRUE(matches.empty());
  // Comes last because matches is appended to, not cleared. Entries are sorted by byte: 'X' (0x58)
  // before 'x' (0x78).
  EXPECT_FALSE(find_ignoring_case(dir.file("conf/X.CFG"), found, matches));
  EXPECT_EQ(matches, (std::vector<std::string>{dir.file("Conf/X.cfg"), dir.file("Conf/x.cfg")}));
}

}  // namespace
}  // namespace zel
