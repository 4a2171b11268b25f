// SPDX-License-Identifier: MIT
#include "config_generator.h"

#include <random>
#include <string_view>
#include <vector>

namespace zel::test {

namespace {

// Writes a pseudo-random configuration from a seed. run puts the #string and #def lines and a
// possible include first, then a handful of sections; their free text is put together by text and
// piece, which note in g_ the classes of input they used. The counters for labels, menus and
// groups are shared by the section writers, so names stay unique across both files and commands
// can refer to what is already written. A Generator is meant for one run, since nothing resets the
// counters or g_.
class Generator {
 public:
  explicit Generator(uint32_t seed) : random_(seed) {}
  GeneratedConfig run();

 private:
  // The standard fixes the numbers mt19937 yields but not those of its distributions, so a plain
  // remainder keeps a draw independent of the library. n must not be 0; callers test their
  // counters first.
  size_t pick(size_t n) { return random_() % n; }
  bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }
  // The reference points into items. A braced list lives until the end of the full expression, so
  // the string has to be copied within it, as the returns in piece do.
  template <typename T>
  const T& one_of(const std::vector<T>& items) {
    return items[pick(items.size())];
  }

  // Raw text as a user might write it, of pieces that the reader treats in
  // every way it can.
  std::string text(size_t pieces);
  std::string piece();
  std::string label(int i) const { return "l" + std::to_string(i); }
  void section(std::string& out, int which);
  void macros(std::string& out);
  void launch(std::string& out);

  std::mt19937 random_;
  GeneratedConfig g_;
  int labels_ = 0, menus_ = 0, groups_ = 0;
  std::vector<std::string> strings_;  // the #string names defined
  bool apostrophes_ = false;          // #string ap holds apostrophes
};

std::string Generator::piece() {
  static const std::vector<std::string> plain = {"a", "Z", "C:", "x=y", "1", ",", "%", "[", "]", "*.", "-", ">", "|"};
  // 11 to 15 have no case and fall to default, so 5 draws in 17 give a plain piece.
  switch (pick(17)) {
    case 16: {
      // Any byte but a line feed.
      g_.classes.insert("any-byte");
      // 1 + pick(255) covers 1 to 255, so no NUL gets in; a line feed would split the line and
      // becomes "n".
      const char c = static_cast<char>(1 + pick(255));
      return c == '\n' ? std::string("n") : std::string(1, c);
    }
    case 0: g_.classes.insert("backslash"); return one_of<std::string>({"\\'", "\\\"", "\\\\", "\\"});
    case 1: g_.classes.insert("quote"); return "\"";
    case 2: g_.classes.insert("apostrophe"); return one_of<std::string>({"'", "''", "'''", "''''"});
    case 3: g_.classes.insert("blank"); return one_of<std::string>({" ", "\t", "  "});
    case 4: g_.classes.insert("colon"); return ":";
    // One draw in 17, then 20%: about one piece in 85 is a semicolon.
    case 5: if (chance(20)) { g_.classes.insert("semicolon"); return ";"; } return "b";
    case 6: g_.classes.insert("sjis-5c"); return one_of<std::string>({"\x83\x5c", "\x95\x5c", "\x8f\x5c"});
    case 7: g_.classes.insert("sjis-7c"); return one_of<std::string>({"\x83\x7c", "\x88\x7c"});
    case 8: g_.classes.insert("sjis"); return one_of<std::string>({"\x95\x5c\x8e\xa6", "\x82\xa0", "\xb1"});
    case 10:
      if (apostrophes_) {
        // Apostrophes by the dozen: no quoted spelling of a line holds many
        // of them.
        g_.classes.insert("apostrophe-run");
        return "'ap' ";
      }
      return "d";
    case 9:
      if (!strings_.empty()) {
        g_.classes.insert("string-reference");
        return "'" + one_of(strings_) + "'";
      }
      return "c";
    default: return one_of(plain);
  }
}

// Zero pieces can still give text, because the two additions below are drawn apart from the count.
std::string Generator::text(size_t pieces) {
  std::string t;
  for (size_t i = 0; i < pieces; ++i) t += piece();
  if (apostrophes_ && chance(30)) {
    // More apostrophes than a line can spell.
    g_.classes.insert("apostrophe-run");
    t += "'ap' 'ap' 'ap'";
  }
  if (chance(3)) {
    g_.classes.insert("long-line");
    // Adds 200 to 259 letters, so that together with what precedes them the line may end on either
    // side of 256 characters.
    t += std::string(200 + pick(60), 'L');
  }
  return t;
}

void Generator::macros(std::string& out) {
  static const std::vector<std::string> keys = {"f1", "f2", "f3", "a", "b", "enter", "esc", "]"};
  static const std::vector<std::string> marks = {"", "\\", "^", "@"};
  out += "*MACRO\n";
  const int n = 1 + static_cast<int>(pick(4));
  for (int i = 0; i < n; ++i) {
    // Counted before the commands are written: a jump below can then name this very label, and its
    // pick never gets 0.
    const int l = labels_++;
    std::string line = ">" + label(l);
    if (chance(70)) {
      const std::string key = one_of(keys);
      line += "=" + one_of(marks) + (chance(50) ? "[" + key + (key == "]" ? "]" : "]") : "(" + key + ")");
      if (chance(60)) line += "%" + text(pick(4));
    }
    out += line + "\n";
    for (size_t c = pick(4); c > 0; --c) {
      switch (pick(7)) {
        case 0: out += "exec," + text(1 + pick(5)) + "\n"; break;
        case 1: out += "message," + text(1 + pick(5)) + "\n"; break;
        case 2: out += "jump," + label(static_cast<int>(pick(static_cast<size_t>(labels_)))) + "\n"; break;
        // Before the first menu there is no name to pick and pick(0) would divide by zero, so a
        // command without an argument takes the place; groups are handled alike.
        case 3: out += menus_ ? "menu,m" + std::to_string(pick(static_cast<size_t>(menus_))) + "\n" : "beep\n"; break;
        case 4: out += groups_ ? "extexec,g" + std::to_string(pick(static_cast<size_t>(groups_))) + "\n" : "pause\n"; break;
        case 5: out += "strcmpi," + text(pick(3)) + "\n"; break;
        default: out += "beep\n";
      }
    }
  }
}

void Generator::launch(std::string& out) {
  out += "*EXECNAME\n";
  // Entries from a body before the group's label write the slots of the
  // group before it (or of group 0) first; the label's entries then write
  // them again.
  if (chance(30)) {
    g_.classes.insert("slots-twice");
    out += "%entries\n";
  }
  const int n = 1 + static_cast<int>(pick(3));
  for (int i = 0; i < n; ++i) {
    out += ">g" + std::to_string(groups_++) + "\n";
    for (size_t e = pick(4); e > 0; --e) {
      const std::string pattern = one_of<std::string>({"*.TXT", "*.c", "", "A*", "*.\x83\x5c"});
      // A value beginning with ">" names a macro label instead of a command text. It is always l0,
      // and is used only once a label has been counted.
      out += "-" + pattern + "=" + (chance(20) && labels_ ? ">" + label(0) : text(1 + pick(4))) + "\n";
    }
  }
}

void Generator::section(std::string& out, int which) {
  switch (which) {
    case 0:
      out += "*TREEDIR\n";
      for (size_t i = 1 + pick(4); i > 0; --i) {
        const char letter = static_cast<char>('A' + pick(4));  // the same letter again, often
        out += std::string(1, letter) + "=" + text(1 + pick(6)) + "\n";
      }
      break;
    case 1: macros(out); break;
    case 2:
      out += "*MENU\n";
      for (size_t i = 1 + pick(2); i > 0; --i) {
        out += ">m" + std::to_string(menus_++) + "=" + std::to_string(pick(9)) + ",," + std::to_string(pick(9)) +
               "," + text(1 + pick(4)) + "\n";
        for (size_t k = pick(4); k > 0; --k) out += "-" + text(1 + pick(4)) + "\n";
      }
      break;
    case 3: launch(out); break;
    case 4:
      out += "*FUNCKEY\n>" + std::to_string(pick(2)) + "=" + text(pick(2)) + "," + text(pick(2)) + "\n";
      break;
    default:
      out += "*COLOR\nframe=" + std::to_string(pick(16)) + "\n";
  }
}

GeneratedConfig Generator::run() {
  std::string config;
  for (size_t i = pick(3); i > 0; --i) {
    // i counts down, so two strings are called r and then q, which keeps them apart from e, ap and
    // late. The name is in strings_ before its text is drawn, so a value can refer to itself.
    const std::string name = std::string(1, static_cast<char>('p' + i));
    strings_.push_back(name);
    config += "#string," + name + "=" + text(1 + pick(3)) + "\n";
  }
  if (chance(25)) {
    // Behind a reference to the empty e, an apostrophe opens no reference.
    apostrophes_ = true;
    config += "#string,e=\n#string,ap=";
    // Each 'e'' leaves one apostrophe, so ap holds 20 to 59 of them. The longest line is 11 + 59 *
    // 4 = 247 characters.
    for (size_t i = 20 + pick(40); i > 0; --i) config += "'e''";
    config += "\n";
  }
  // Defined ahead of the include and the sections, because launch may call %entries in either.
  config += "#def,entries\n-*.def=" + text(1 + pick(3)) + "\n-*.d2=x\n#enddef\n";
  g_.classes.insert("def-body");
  if (chance(30)) {
    g_.classes.insert("include");
    std::string inc;
    // Generated before the main sections, as the include line also precedes them: what they refer
    // to in inc.cfg is then already defined.
    section(inc, static_cast<int>(pick(6)));
    g_.files["inc.cfg"] = inc;
    config += "#include,inc.cfg\n";
  }
  for (size_t i = 1 + pick(6); i > 0; --i) section(config, static_cast<int>(pick(6)));
  // Labels are used from the start: the ones the commands name exist.
  if (labels_ == 0) config += "*MACRO\n>" + label(labels_++) + "\n";
  if (chance(20)) {
    // A label that pass 1 alone defines (the #string its #if reads comes
    // later): it has a number and no record.
    g_.classes.insert("pass-one-label");
    config += "#if,'late',x\n#else\n*MACRO\n>early\n#endif\n*MACRO\n>" + label(labels_++) + "\njump,early\n";
    if (chance(50)) config += "*EXECNAME\n>g" + std::to_string(groups_++) + "\n-*.e=>early\n";
    config += "#string,late=x\n";
  }
  g_.files["zel.cfg"] = config;
  return g_;
}

}  // namespace

GeneratedConfig generate_config(uint32_t seed) { return Generator(seed).run(); }

}  // namespace zel::test
