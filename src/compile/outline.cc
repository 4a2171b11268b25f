// SPDX-License-Identifier: MIT
#include "compile/outline.h"

#include <algorithm>
#include <map>
#include <memory>

#include "base/charset.h"
#include "base/sjis.h"
#include "image/keys.h"
#include "image/macro_commands.h"
#include "reader/header_names.h"
#include "reader/lexical.h"
#include "reader/macros.h"

namespace zel {

namespace {

// Indexes into `kSectionNames`, as `section_of_header` returns them; they must follow the order of
// that table.
constexpr int kMacroSection = 2, kExecnameSection = 3, kMenuSection = 4;

// The key whose name `name` is, letters of either case (-1: none); an
// empty name is the first unnamed key.
int key_of_name(std::string_view name) {
  for (size_t k = 0; k < kKeyNames.size(); ++k)
    if (equal_ignoring_case(kKeyNames[k], name)) return static_cast<int>(k);
  return -1;
}

int command_of_name(std::string_view name) {
  // Starts at 1 because 0 is the answer for a word that is no command. Letter case counts here,
  // unlike in key names.
  for (size_t c = 1; c < kMacroCommands.size(); ++c)
    if (kMacroCommands[c] == name) return static_cast<int>(c);
  return 0;
}

// The lines of one file as the reader takes them: up to a Ctrl-Z, each
// without its line end, cut at the line limit.
std::vector<std::pair<uint32_t, uint32_t>> lines_of(std::string_view text) {
  // Offsets and sizes rather than views, so they stay right when the text is moved into the
  // outline. `ab\r\ncd` gives (0, 2) and (4, 2), and a line end at the very end of the text adds
  // no empty line.
  std::vector<std::pair<uint32_t, uint32_t>> lines;
  text = text.substr(0, text.find('\x1a'));
  for (size_t at = 0; at < text.size();) {
    const size_t lf = std::min(text.find('\n', at), text.size());
    size_t size = lf - at;
    if (size > 0 && text[lf - 1] == '\r') --size;
    // Only the recorded size is cut; the walk goes on behind the real line end, so an overlong
    // line still counts as one.
    lines.emplace_back(static_cast<uint32_t>(at), static_cast<uint32_t>(std::min(size, kLineLimit)));
    at = lf + 1;
  }
  return lines;
}

// Walks one file's lines into the outline.
class FileWalk {
 public:
  FileWalk(Outline& outline, int file) : out_(outline), file_(file) {}
  void run();

 private:
  void line(int32_t number, std::string_view text);
  void directive(const Statement& s, int32_t number);
  void statement(const Statement& s);
  void macro_statement(const Statement& s);
  void key_specs(const Statement& s, std::string_view label);
  void string_references(std::string_view text);
  void end_section(int32_t last);
  // The place of bytes [begin, end) of a statement's cleaned text.
  NamePlace place(const Statement& s, size_t begin, size_t end);
  NamePlace raw_place(size_t begin, size_t end) const {
    return {file_, number_, static_cast<uint32_t>(begin), static_cast<uint32_t>(end)};
  }
  void name(NameKind kind, std::string_view text, NamePlace at, bool definition) {
    out_.names.push_back({kind, std::string(text), at, definition});
  }

  Outline& out_;
  int file_;
  // -1 both before any header and under an unknown one; `section_name_` is empty only in the first
  // case.
  int section_ = -1;
  int32_t section_start_ = 0, number_ = 0;
  std::string section_name_;
  // The `#def` body still open, if any; its last line is corrected when the end is found.
  std::optional<FoldBlock> body_;
  // The lines of the `#if`s not yet closed, innermost last.
  std::vector<int32_t> conditionals_;
  PaddedLine in_, cleaned_;
  // The cleaning's positions of the statement whose raw text lies at
  // kept_of_ (kept_size_ bytes).
  std::vector<size_t> kept_;
  // Address and size together identify the statement `kept_` was made for; null means no
  // statement.
  const char* kept_of_ = nullptr;
  size_t kept_size_ = 0;
  std::unique_ptr<LineStatements> statements_ = std::make_unique<LineStatements>();
};

// Cleaning drops bytes, so an offset in the cleaned text is not one in the line. `kept_` gives,
// for each cleaned byte, its offset in the raw statement.
NamePlace FileWalk::place(const Statement& s, size_t begin, size_t end) {
  // The cleaning's positions of the statement, made once for its places.
  if (kept_of_ != s.raw.data() || kept_size_ != s.raw.size()) {
    kept_ = kept_bytes(s.raw);
    kept_of_ = s.raw.data();
    kept_size_ = s.raw.size();
  }
  const std::vector<size_t>& kept = kept_;
  // Holds only for a statement whose raw text lies in `in_`, which is what `line` splits.
  const size_t base = static_cast<size_t>(s.raw.data() - in_.data());
  if (kept.empty()) return raw_place(base, base);
  const size_t last = kept.size() - 1;
  const size_t from = base + kept[std::min(begin, last)];
  // The end is taken from the last byte of the name, plus one, so that dropped bytes behind it
  // stay outside. With `base` 5 and kept offsets 0, 2, 3, the cleaned range [1, 3) becomes [7, 9)
  // in the line.
  const size_t to = end == 0 ? from : base + kept[std::min(end - 1, last)] + 1;
  // A begin past the cleaned text, as for a directive without an argument, gives an empty place at
  // the end.
  return raw_place(begin > last ? to : from, to);
}

void FileWalk::run() {
  section_ = out_.files[static_cast<size_t>(file_)].section;
  if (section_ >= 0) {
    section_name_ = std::string(kSectionNames[static_cast<size_t>(section_)]);
    section_start_ = 1;
  }
  // A reference into `out_.files`, good only because the walk never adds a file.
  const OutlineFile& file = out_.files[static_cast<size_t>(file_)];
  const auto last = static_cast<int32_t>(file.lines.size());
  for (int32_t n = 1; n <= last; ++n) line(n, out_.line(file_, n));
  end_section(last);
  if (body_) {
    // A body without its end line runs to the end of the file, as do the `#if`s left open below.
    body_->last = last;
    out_.folds.push_back(*body_);
  }
  for (int32_t first : conditionals_) out_.folds.push_back({FoldBlock::conditional, file_, first, last, {}});
}

void FileWalk::end_section(int32_t last) {
  // Lines ahead of the first header make no fold, but an unknown header does, since its name is
  // kept.
  if (section_ >= 0 || !section_name_.empty())
    out_.folds.push_back({FoldBlock::section, file_, section_start_, last, section_name_});
}

void FileWalk::line(int32_t number, std::string_view text) {
  number_ = number;
  // `in_` is filled anew for each line, so a statement of the next line can have the same address
  // and size as the last one. Without this reset `place` would use the old line's positions.
  kept_of_ = nullptr;
  in_.assign(text);
  // Done on the raw line before any early return, so references in directives, calls and bodies
  // are recorded too.
  string_references(in_.view());
  if (body_ && is_end_line(in_.view())) {
    body_->last = number;
    out_.folds.push_back(*body_);
    body_.reset();
    return;
  }
  const LineStart start = line_start(in_.view());
  if (start == LineStart::nothing) return;
  split_and_clean(in_.view(), cleaned_, *statements_);
  if (statements_->size() == 0) return;
  const Statement& first = (*statements_)[0];
  // The whole line counts as one call: the name is everything behind the `%`, and no further
  // statement of the line is looked at.
  if (start == LineStart::call && first.copy.starts_with('%')) {
    name(NameKind::def, first.copy.substr(1), place(first, 1, first.copy.size()), false);
    return;
  }
  if (start == LineStart::mark && first.copy.starts_with('*')) {
    end_section(number - 1);
    section_ = section_of_header(first.copy);
    section_start_ = number;
    section_name_ = std::string(first.copy);
    return;
  }
  for (const Statement& s : *statements_) {
    if (s.copy.starts_with('#'))
      directive(s, number);
    else
      statement(s);
  }
}

void FileWalk::directive(const Statement& s, int32_t number) {
  const size_t comma = std::min(s.copy.find(','), s.copy.size());
  std::string word(s.copy.substr(0, comma));
  // Only the directive word is folded; its argument keeps its letter case.
  for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  const std::string_view argument = comma < s.copy.size() ? s.copy.substr(comma + 1) : std::string_view();
  // Without a comma this is one past the end of the text, which `place` turns into an empty place.
  const size_t at = comma + 1;
  // A `#def` inside an open body is passed over, so the outer body keeps its start and name.
  if (word == "#def" && !body_) {
    name(NameKind::def, argument, place(s, at, s.copy.size()), true);
    body_ = FoldBlock{FoldBlock::body, file_, number, number, std::string(argument)};
  } else if (word == "#string") {
    // The first `=` splits name from value. For `#string,v=1`, `at` is 8 and `eq` is 1, so the
    // name `v` lies at [8, 9) and the value is `1`. Without a `=` the value is empty.
    const size_t eq = std::min(argument.find('='), argument.size());
    const NamePlace where = place(s, at, at + eq);
    name(NameKind::string, argument.substr(0, eq), where, true);
    out_.string_values.emplace_back(where, std::string(eq < argument.size() ? argument.substr(eq + 1) : ""));
  } else if (word == "#include") {
    name(NameKind::include, argument, place(s, at, s.copy.size()), false);
  } else if (word == "#if") {
    conditionals_.push_back(number);
  } else if (word == "#endif" && !conditionals_.empty()) {
    // Closes the innermost open `#if`; an `#endif` with none open adds nothing.
    out_.folds.push_back({FoldBlock::conditional, file_, conditionals_.back(), number, {}});
    conditionals_.pop_back();
  }
}

void FileWalk::statement(const Statement& s) {
  const bool labelled = s.key.starts_with('>');
  // A body written before any section is read as macro lines, which
  // bodies mostly hold; the outline does not replay it where it is called.
  switch (section_ < 0 && body_ ? kMacroSection : section_) {
    case kMacroSection: macro_statement(s); return;
    case kMenuSection:
      if (labelled) name(NameKind::menu_label, s.key.substr(1), place(s, 1, s.key.size()), true);
      return;
    case kExecnameSection:
      if (labelled) name(NameKind::launch_label, s.key.substr(1), place(s, 1, s.key.size()), true);
      if (s.key.starts_with('-') && s.value && s.value->starts_with('>')) {
        // Steps over the `=` and the `>`: in `-a=>go` the key has two bytes, so the label starts
        // at byte 4.
        const size_t from = s.key.size() + 2;
        name(NameKind::macro_label, s.value->substr(1), place(s, from, s.copy.size()), false);
      }
      return;
    case 0: case 1:
      out_.items.push_back({section_, std::string(s.key), std::string(s.value.value_or("")),
                            place(s, 0, s.key.size())});
      return;
    default: return;
  }
}

void FileWalk::macro_statement(const Statement& s) {
  if (s.key.starts_with('>')) {
    const std::string_view label = s.key.substr(1);
    const NamePlace at = place(s, 1, s.key.size());
    name(NameKind::macro_label, label, at, true);
    LabelLine line{std::string(label), at, {}, false};
    if (s.value) {
      // `has_help` tells a `%` with nothing behind it from a line with no `%` at all; `help` is
      // empty in both cases.
      const size_t percent = s.value->find('%');
      if (percent != std::string_view::npos) {
        line.help = std::string(s.value->substr(percent + 1));
        line.has_help = true;
      }
      key_specs(s, label);
    }
    out_.label_lines.push_back(std::move(line));
    return;
  }
  const size_t comma = std::min(s.copy.find(','), s.copy.size());
  const int code = command_of_name(s.copy.substr(0, comma));
  // An unknown word is recorded too, with code 0.
  out_.commands.push_back({code, place(s, 0, comma)});
  if (const Reference kind = reference_of(code); kind != Reference::none && comma < s.copy.size()) {
    const std::string_view argument = s.copy.substr(comma + 1);
    // The label may start some way into the argument, depending on the kind of reference; the same
    // offset is added to the place so that text and place agree.
    const size_t start = reference_start(argument, kind);
    const NameKind named = kind == Reference::menu_whole     ? NameKind::menu_label
                           : kind == Reference::launch_whole ? NameKind::launch_label
                                                             : NameKind::macro_label;
    name(named, argument.substr(start), place(s, comma + 1 + start, s.copy.size()), false);
  }
}

// The key specs of a '>' line, as the binding walks them.
void FileWalk::key_specs(const Statement& s, std::string_view label) {
  // Where the value starts in the cleaned text, behind the key and its `=`. In `>a=[f1]%help` it
  // is 3; the help is cut off, and the spec `[f1]` at [0, 4) of the list gets the place of [3, 7).
  const size_t value_at = s.key.size() + 1;
  std::string_view list = *s.value;
  list = list.substr(0, list.find('%'));
  for (size_t i = 0; i < list.size();) {
    if (list[i] == ',') {
      ++i;
      continue;
    }
    const size_t spec = i;
    static constexpr std::string_view kMarks = "\\^@";
    const size_t mark = kMarks.find(list[i]);
    // The modifier is the mark's position plus one: 1 for a backslash, 2 for `^`, 3 for `@`, and 0
    // for no mark. A mark with nothing behind it ends the walk.
    const int modifier = mark == std::string_view::npos ? 0 : static_cast<int>(mark) + 1;
    if (modifier > 0 && ++i == list.size()) break;
    // A closing bracket where the opening one would stand makes the rest of the list the key name.
    const bool closes_at_once = list[i] == ']' || list[i] == ')';
    const size_t close = closes_at_once ? list.size() : list.find_first_of("])", i);
    // A spec that is never closed ends the walk and is not recorded; those before it stay.
    if (close == std::string_view::npos) break;
    const std::string_view key_name = list.substr(i + 1, close - std::min(close, i + 1));
    const size_t spec_end = std::min(list.size(), close + 1);
    out_.keys.push_back({key_of_name(key_name), modifier, std::string(label),
                         place(s, value_at + spec, value_at + spec_end)});
    // Anything between the closing bracket and the next comma is skipped.
    i = std::min(list.size(), list.find(',', spec_end));
  }
}

// Every 'name' reference of a line: an apostrophe that no backslash
// protects opens one, the next apostrophe closes it.
void FileWalk::string_references(std::string_view text) {
  const size_t comment = text.find(';');
  for (size_t i = 0; i < text.size() && i < comment; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The second byte of a double-byte character can be 0x5C, the code of a backslash. Stepping
    // over it keeps it from hiding an apostrophe that follows.
    if (is_lead_byte(c)) {
      ++i;
    } else if (c == '\\') {
      ++i;
    } else if (c == '\'') {
      const size_t close = text.find('\'', i + 1);
      if (close == std::string_view::npos) return;
      // In `frame='v'` the apostrophes are at 6 and 8, so `v` gets the place [7, 8). An empty pair
      // records nothing but is still stepped over as a pair.
      if (close > i + 1) name(NameKind::string, text.substr(i + 1, close - i - 1), raw_place(i + 1, close), false);
      i = close;
    }
  }
}

}  // namespace

int section_of_header(std::string_view header) {
  for (size_t i = 0; i < kSectionNames.size(); ++i)
    if (equal_ignoring_case(kSectionNames[i], header)) return static_cast<int>(i);
  return -1;
}

// Lines count from 1, and a file or line out of range gives an empty view. The view lies in the
// outline's own text, so it should not be kept while files are added.
std::string_view Outline::line(int file, int32_t number) const {
  if (file < 0 || static_cast<size_t>(file) >= files.size() || number < 1) return {};
  const OutlineFile& f = files[static_cast<size_t>(file)];
  if (static_cast<size_t>(number) > f.lines.size()) return {};
  const auto [at, size] = f.lines[static_cast<size_t>(number - 1)];
  return std::string_view(f.text).substr(at, size);
}

// The first definition recorded wins where a name is defined twice. The pointer leads into `names`
// and lasts only until a name is added.
const NameUse* Outline::definition(NameKind kind, std::string_view name) const {
  for (const NameUse& n : names)
    if (n.definition && n.kind == kind && n.name == name) return &n;
  return nullptr;
}

// Both ends count, so a cursor right behind a name still finds it: [7, 8) answers to bytes 7 and
// 8. Empty places are never found, and of two names that touch, the one recorded first wins.
const NameUse* Outline::name_at(int file, int32_t line, uint32_t byte) const {
  for (const NameUse& n : names)
    if (n.at.file == file && n.at.line == line && n.at.begin <= byte && byte <= n.at.end && n.at.begin < n.at.end)
      return &n;
  return nullptr;
}

// Reads the finished section folds, so the file must have been walked to its end. An unknown
// header gives -1, like a line in no section.
int Outline::section_at(int file, int32_t line) const {
  int section = -1;
  for (const FoldBlock& f : folds)
    if (f.kind == FoldBlock::section && f.file == file && f.first <= line && line <= f.last)
      section = section_of_header(f.name);
  return section;
}

int Outline::file_index(std::string_view path) const {
  for (size_t i = 0; i < files.size(); ++i)
    if (files[i].path == path) return static_cast<int>(i);
  return -1;
}

Outline outline_of(std::vector<OutlineFile> files) {
  Outline outline;
  for (OutlineFile& f : files) add_file(outline, std::move(f));
  return outline;
}

void add_file(Outline& outline, OutlineFile file) {
  file.lines = lines_of(file.text);
  // The file goes in before the walk, which reaches it by index.
  outline.files.push_back(std::move(file));
  FileWalk(outline, static_cast<int>(outline.files.size() - 1)).run();
}

namespace {

// A file's bytes in Shift_JIS as the compiler reads them: a UTF-8 file
// converted line by line (a line that does not convert keeps what did).
std::string as_read(std::string_view bytes, InputCharset charset, Utf8ToSjis& to_sjis) {
  if (charset == InputCharset::automatic) charset = charset_of_bytes(bytes);
  if (charset != InputCharset::utf8) return std::string(bytes);
  if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
  std::string sjis, line;
  for (size_t at = 0; at < bytes.size();) {
    const size_t lf = std::min(bytes.find('\n', at), bytes.size());
    to_sjis.convert(bytes.substr(at, lf - at), line);
    sjis += line;
    // The line feed is left out of the conversion and put back only where there was one, so line
    // numbers match the file on disk.
    if (lf < bytes.size()) sjis += '\n';
    at = lf + 1;
  }
  return sjis;
}

}  // namespace

Outline outline_of_configuration(const std::string& main, FileOpener& opener, InputCharset charset) {
  Outline outline;
  Utf8ToSjis to_sjis;
  OpenedFile first = opener.open(main, nullptr);
  if (!first.bytes) return outline;
  KeptBytes kept(*first.bytes);
  add_file(outline, {first.path.empty() ? main : first.path, as_read(kept.bytes(), charset, to_sjis)});
  // Each file named by an #include of a file read, once, in the order
  // named; it starts in the section of its #include line.
  for (size_t named = 0; named < outline.names.size() && outline.files.size() < kMaxOutlineFiles; ++named) {
    if (outline.names[named].kind != NameKind::include) continue;
    // A copy, because `add_file` can reallocate `names` while the use is still needed.
    const NameUse use = outline.names[named];
    const std::string including = outline.files[static_cast<size_t>(use.at.file)].path;
    OpenedFile opened = opener.open(use.name, &including);
    if (!opened.bytes) continue;
    const std::string path = opened.path.empty() ? use.name : opened.path;
    // A path already outlined is not walked again, which also stops files that include each other
    // from going round.
    if (outline.file_index(path) >= 0) continue;
    KeptBytes bytes(*opened.bytes);
    add_file(outline, {path, as_read(bytes.bytes(), charset, to_sjis), outline.section_at(use.at.file, use.at.line)});
  }
  return outline;
}

}  // namespace zel
