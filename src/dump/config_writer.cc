// SPDX-License-Identifier: MIT
#include "dump/config_writer.h"

#include "base/charset.h"
#include "base/console.h"

#include <algorithm>
#include <map>
#include <optional>

#include "base/decimal.h"
#include "base/sjis.h"
#include "dump/parts.h"
#include "dump/spelling.h"
#include "image/items.h"
#include "image/keys.h"
#include "image/macro_commands.h"

namespace zel {

bool encode_text(std::string_view text, std::string& out) {
  const std::optional<std::string> spelt = spelling_of(text);
  out = spelt ? *spelt : std::string();
  return spelt.has_value();
}

std::string made_up_name(int number) {
  // Letters only: a short name for each, and never "0", which names the
  // start label.
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string name;
  for (int n = number + 1; n > 0; n = (n - 1) / static_cast<int>(kLetters.size()))
    name.insert(name.begin(), kLetters[(n - 1) % kLetters.size()]);
  return name;
}

namespace {

class Writer {
 public:
  explicit Writer(const DecodedImage& image)
      : image_(image), t_(*image.tables), start_defined_(t_.macro_entry_offsets[0] != 0) {}

  RecoveredConfig run();

 private:
  void line(const std::string& s) { text_ += s + "\n"; }
  std::string encoded(std::string_view text, const std::string& what);
  // The line of `prefix` and `text`, with the #string definitions it needs
  // to fit the reader.
  std::string spelt(std::string_view prefix, std::string_view text, const std::string& what);
  std::string macro_label(uint16_t index) const;
  static std::string menu_name(int index) { return made_up_name(index); }
  static std::string group_name(int index) { return made_up_name(index); }
  void settings();
  void comment_file();
  void menus();
  void launch();
  std::string launch_command(std::string_view stored);
  void macros();
  void label_line(uint16_t index);
  void labels_of_pass_one(uint16_t end);
  int highest_label_named() const;
  bool place_labels(uint32_t position);
  std::string command_line(const MacroRecord& r);
  void labels_beyond_the_stream(uint32_t trailing);
  std::string key_list(uint16_t label, const std::vector<int>& slots);
  void captions();
  void treedir();

  const DecodedImage& image_;
  const Tables& t_;
  std::string text_;
  std::string definitions_;  // the #string lines, which come first
  int strings_ = 0;
  std::vector<std::string> problems_;
  const bool start_defined_;  // references to label 0 then name it
  // *MACRO, while it is written: the labels at each record's place, the key
  // slots bound to each label not yet written, the lines so far, and the
  // index the next ordinary label must have.
  std::map<uint32_t, std::vector<uint16_t>> labels_at_;
  std::map<uint16_t, std::vector<int>> slots_of_;
  std::vector<std::string> macro_lines_;
  uint16_t next_ordinary_ = 1;
  bool pass_one_labels_ = false;  // the #string that pass 1 does not know yet ends the text
  static constexpr std::string_view kPassTwo = "p";
};

std::string Writer::encoded(std::string_view text, const std::string& what) {
  std::string out;
  if (!encode_text(text, out))
    problems_.push_back(what + ": holds a byte no statement can hold (';', zero, CR, LF or Ctrl-Z)");
  return out;
}

std::string Writer::spelt(std::string_view prefix, std::string_view text, const std::string& what) {
  if (!spelling_of(text)) return std::string(prefix) + encoded(text, what);
  const std::optional<SpeltLine> spelt =
      spell_line(prefix, text, [&] { return "s" + std::to_string(++strings_); }, "e");
  if (!spelt) {
    problems_.push_back(what + ": a text that no line of 256 characters can hold");
    return std::string(prefix) + encoded(text, what);
  }
  for (const std::string& d : spelt->definitions)
    if (d != "#string,e=" || definitions_.find("#string,e=\n") == std::string::npos) definitions_ += d + "\n";
  return spelt->line;
}

std::string Writer::macro_label(uint16_t index) const {
  if (index == 0) return start_defined_ ? "start" : "";
  return made_up_name(index - 1);
}

void Writer::settings() {
  line("*COLOR");
  for (size_t i = 0; i < kColorItems.size(); ++i)
    line(std::string(kColorItems[i].name) + "=" + std::to_string(t_.color_values[i]));
  line("*OTHER");
  for (size_t i = 0; i < kOtherItems.size(); ++i)
    if (static_cast<int>(i) != kCmtfileItem)
      line(std::string(kOtherItems[i].name) + "=" + std::to_string(t_.other_values[i]));
  comment_file();
}

// The comment file name field keeps the bytes of earlier, longer names
// behind its terminator: write the names from the longest to the last.
void Writer::comment_file() {
  constexpr auto start = default_comment_file_name();
  const auto& field = t_.comment_file_name;
  const uint16_t value = t_.other_values[kCmtfileItem];
  if (field == start && value == 0) return;
  std::vector<std::string> names;  // the last write first
  size_t end = std::find(field.begin(), field.end(), 0) - field.begin();
  if (end == field.size()) {
    problems_.push_back("comment_file_name: has no terminator");
    return;
  }
  names.emplace_back(reinterpret_cast<const char*>(field.data()), end);
  while (!std::equal(field.begin() + end + 1, field.end(), start.begin() + end + 1)) {
    size_t next = std::find(field.begin() + end + 1, field.end(), 0) - field.begin();
    if (next == field.size()) {
      problems_.push_back("comment_file_name: its last bytes can come from no name");
      break;
    }
    names.push_back(std::string(end + 1, 'x') +
                    std::string(reinterpret_cast<const char*>(field.data()) + end + 1, next - end - 1));
    end = next;
  }
  if (read_decimal(names.front()) != value)
    problems_.push_back("other_values: cmtfile = " + std::to_string(value) +
                        " does not go with the comment file name, whose number it is");
  for (auto it = names.rbegin(); it != names.rend(); ++it)
    line(spelt("cmtfile=", *it, "comment_file_name"));
}

// Titles and items in the order they were stored: an item that no entry
// points at any more was stored under a header that came again.
void Writer::menus() {
  if (t_.menu_text_size <= 1) return;
  line("*MENU");
  int next_menu = 0;
  for_each_text(t_.menu_text, t_.menu_text_size, 1, [&](uint16_t o, std::string_view text) {
    int title = -1;
    for (int m = 0; m < kMenus; ++m)
      if (t_.menu_title_offsets[m] == o) title = m;
    if (title >= 0) {
      if (title != next_menu)
        problems_.push_back("menu_title_offsets: menu " + std::to_string(title) +
                            " comes out of the order of definition");
      next_menu = title + 1;
      // A number 0 is an empty field: the line stays as short as it can.
      std::string value;
      for (const auto& numbers : t_.menu_numbers)
        value += (numbers[title] ? std::to_string(numbers[title]) : std::string()) + ",";
      value += text;
      line(spelt(">" + menu_name(title) + "=", value, "menu_text"));
    } else {
      if (text.find('=') != std::string_view::npos) problems_.push_back("menu_text: an item holds '='");
      line(spelt("-", text, "menu_text"));
    }
  });
  for (int m = next_menu; m < kMenus; ++m)
    if (t_.menu_numbers[0][m] || t_.menu_numbers[1][m] || t_.menu_numbers[2][m])
      problems_.push_back("menu_numbers: menu " + std::to_string(m) + " has numbers but no title");
}

// Entries in the order their commands were stored, each group behind its
// header; the headers name the groups in the order of their indices.
// Entries before the first header fill group 0 from its first slot, and
// the first header fills it from there again: a command that no entry
// points at any more, and the entries of group 0 beyond those written
// again, come from there.
void Writer::launch() {
  int referenced = -1;  // the highest group an extexec names
  for (const MacroRecord& r : image_.records)
    if (r.code == 11)
      if (std::optional<uint16_t> g = written_index(r.argument))
        referenced = std::max(referenced, std::min<int>(*g, kLaunchGroups - 1));
  if (t_.launch_text_size == 0 && referenced < 0) return;
  line("*EXECNAME");
  int group = -1, count = 0;  // group -1: before the first header, filling group 0
  auto header = [&](int g) {
    while (group < g) line(">" + group_name(++group));
    count = 0;
  };
  for_each_text(t_.launch_text, t_.launch_text_size, 0, [&](uint16_t o, std::string_view stored) {
    // The entry that points here, the next one written where it can be; at
    // offset 0, where unused entries point too, one with a pattern, else
    // the first of group 0.
    auto points_here = [&](int i) {
      return t_.launch_command_offsets[i] == o && (o != 0 || t_.launch_patterns[i * kPatternBytes] != 0);
    };
    constexpr int kAll = kLaunchGroups * kLaunchEntries;
    int entry = -1;
    const int next = std::max(group, 0) * kLaunchEntries + count;
    if (next < kAll && points_here(next)) entry = next;
    for (int i = 0; i < kAll && entry < 0; ++i)
      if (points_here(i) && i / kLaunchEntries > group) entry = i;
    if (entry < 0 && o == 0) {
      // The first command, of an entry without a pattern: that of the group
      // whose second entry has the next command, else the first of group 0.
      const uint16_t behind = static_cast<uint16_t>(stored.size() + 1);
      for (int g = 0; g < kLaunchGroups && entry < 0; ++g)
        if (t_.launch_command_offsets[g * kLaunchEntries] == 0 && t_.launch_command_offsets[g * kLaunchEntries + 1] == behind)
          entry = g * kLaunchEntries;
      if (entry < 0 && t_.launch_command_offsets[0] == 0) entry = 0;
    }
    if (entry < 0 && group < 0 && count < kLaunchEntries) {
      // Written before the first header, and written over by it.
      line(spelt("-=", launch_command(stored), "launch_text"));
      ++count;
      return;
    }
    if (entry < 0) {
      problems_.push_back("launch_text: a command no entry points at");
      return;
    }
    const int g = entry / kLaunchEntries, e = entry % kLaunchEntries;
    if (g != std::max(group, 0) || e != count || (group < 0 && e == 0 && count == 0)) header(g);
    if (e != count)
      problems_.push_back("launch_command_offsets: entry " + std::to_string(e) + " of group " + std::to_string(g) +
                          " out of order");
    ++count;
    const std::string pattern(field_at(t_.launch_patterns, static_cast<size_t>(entry), kPatternBytes));
    if (pattern.find('=') != std::string::npos) problems_.push_back("launch_patterns: a pattern holds '='");
    line(spelt("-" + encoded(pattern, "launch_patterns") + "=", launch_command(stored), "launch_text"));
  });
  if (referenced > group) header(referenced);
}

// A stored launch command as the configuration has it: '>' and a label
// index names the label.
std::string Writer::launch_command(std::string_view stored) {
  std::string command(stored);
  if (!command.empty() && command[0] == '>') {
    if (std::optional<uint16_t> index = written_index(std::string_view(command).substr(1)))
      command = ">" + macro_label(*index);
    else
      problems_.push_back("launch_text: a macro command '>' without a label index");
  }
  return command;
}

std::string Writer::key_list(uint16_t label, const std::vector<int>& slots) {
  // Specs with a help text in the order of their copies in help_text; the
  // key "]" can only stand last.
  std::vector<int> ordered = slots;
  std::stable_sort(ordered.begin(), ordered.end(), [&](int a, int b) {
    auto last = [&](int s) { return kKeyNames[s / kModifierCount] == "]"; };
    if (last(a) != last(b)) return last(b);
    return t_.help_offsets[a] < t_.help_offsets[b];
  });
  std::string list;
  std::optional<std::string_view> help;
  for (int s : ordered) {
    const int key = s / kModifierCount, modifier = s % kModifierCount;
    if (!list.empty()) list += ",";
    if (modifier) list += kModifierMarks[modifier];
    const bool with_help = t_.help_offsets[s] != 0;
    if (with_help) {
      std::string_view text = text_at(t_.help_text, t_.help_text_size, t_.help_offsets[s]);
      if (help && *help != text)
        problems_.push_back("help_text: label " + std::to_string(label) +
                            " has keys with different help texts");
      help = text;
    }
    if (kKeyNames[key] == "]")
      list += with_help ? "]]" : ")]";
    else if (kKeyNames[key].empty() && key != 64)
      problems_.push_back("key_bindings: key number " + std::to_string(key) + " has no name");
    else
      list += (with_help ? "[" : "(") + std::string(kKeyNames[key]) + (with_help ? "]" : ")");
  }
  if (help) list += "%" + std::string(*help);
  return list;
}

void Writer::label_line(uint16_t index) {
  std::string s = ">" + (index == 0 ? std::string("start") : macro_label(index));
  auto it = slots_of_.find(index);
  if (it != slots_of_.end()) {
    s = spelt(s + "=", key_list(index, it->second), "help_text");
    slots_of_.erase(it);
  }
  macro_lines_.push_back(s);
}

bool Writer::place_labels(uint32_t position) {
  auto it = labels_at_.find(position);
  if (it == labels_at_.end()) return false;
  if (it->second.size() > 1) problems_.push_back("macro_entry_offsets: two labels share a record");
  uint16_t index = it->second.front();
  if (index != 0) {
    if (index < next_ordinary_)
      problems_.push_back("macro_entry_offsets: label " + std::to_string(index) +
                          " comes out of the order of definition");
    labels_of_pass_one(index);
    next_ordinary_ = static_cast<uint16_t>(index + 1);
  }
  label_line(index);
  labels_at_.erase(it);
  return true;
}

// Labels without a record took their numbers in pass 1 alone: a line that
// pass 2 does not read (an #if on a #string defined only at the end, which
// pass 1 does not know yet) defines them there, up to `end`.
void Writer::labels_of_pass_one(uint16_t end) {
  if (next_ordinary_ >= end) return;
  macro_lines_.push_back("#if,'" + std::string(kPassTwo) + "',2");
  macro_lines_.push_back("#else");
  for (; next_ordinary_ < end; ++next_ordinary_) macro_lines_.push_back(">" + macro_label(next_ordinary_));
  macro_lines_.push_back("#endif");
  pass_one_labels_ = true;
}

// The highest macro label that a key, a command or a launch entry names.
int Writer::highest_label_named() const {
  int highest = 0;
  for (int s = 0; s < kKeySlots; ++s) highest = std::max<int>(highest, t_.key_bindings[s]);
  for (const MacroRecord& r : image_.records)
    if (reference_of(r.code) == Reference::macro_last_field)
      if (const std::optional<uint16_t> index =
              written_index(std::string_view(r.argument).substr(reference_start(r.argument, Reference::macro_last_field))))
        highest = std::max<int>(highest, *index);
  for_each_text(t_.launch_text, t_.launch_text_size, 0, [&](uint16_t, std::string_view command) {
    if (command.starts_with('>'))
      if (const std::optional<uint16_t> index = written_index(command.substr(1))) highest = std::max<int>(highest, *index);
  });
  return std::min(highest, kMacroEntries - 1);
}

std::string Writer::command_line(const MacroRecord& r) {
  std::string argument = r.argument;
  const Reference kind = reference_of(r.code);
  if (kind != Reference::none) {
    const size_t start = reference_start(argument, kind);
    const std::optional<uint16_t> written = written_index(std::string_view(argument).substr(start));
    if (!written) {
      problems_.push_back("macro_code: a reference at offset " + std::to_string(r.offset) + " is no label index");
    } else {
      const uint16_t index = *written;
      std::string name = kind == Reference::macro_last_field ? macro_label(index)
                         : kind == Reference::menu_whole     ? menu_name(index)
                                                             : group_name(index);
      argument.replace(start, std::string::npos, name);
    }
  }
  std::string s(kMacroCommands[r.code]);
  if (!argument.empty()) s = spelt(s + ",", argument, "macro_code");
  return s;
}

// Beyond the stream the records follow each other; a gap is a start label
// defined again, as often as the gap is long, up to a length no image of
// sense holds.
constexpr uint32_t kLongestStartRun = 2048;

void Writer::labels_beyond_the_stream(uint32_t trailing) {
  for (auto it = labels_at_.begin(); it != labels_at_.end() && it->first < trailing;) {
    problems_.push_back("macro_entry_offsets: label " + std::to_string(it->second.front()) +
                        " does not follow a label record");
    it = labels_at_.erase(it);
  }
  for (uint32_t position = trailing; !labels_at_.empty(); ++position) {
    if (labels_at_.begin()->first - position > kLongestStartRun) {
      problems_.push_back("macro_entry_offsets: label " + std::to_string(labels_at_.begin()->second.front()) +
                          " lies beyond every record");
      labels_at_.erase(labels_at_.begin());
      continue;
    }
    if (!place_labels(position)) macro_lines_.push_back(">start");
  }
}

void Writer::macros() {
  // The label of every record: entry offset - 1 is the record's place.
  for (int i = 0; i < kMacroEntries; ++i)
    if (t_.macro_entry_offsets[i] != 0)
      labels_at_[t_.macro_entry_offsets[i] - 1u].push_back(static_cast<uint16_t>(i));
  for (int s = 0; s < kKeySlots; ++s)
    if (t_.key_bindings[s] != 0 || t_.help_offsets[s] != 0) slots_of_[t_.key_bindings[s]].push_back(s);

  const int named = highest_label_named();
  if (!image_.records.empty() || !labels_at_.empty() || named > 0) line("*MACRO");
  // Label records from here on lie beyond the last command: the zero that
  // ends the stream and what follows it.
  const uint16_t m = t_.macro_code_size;
  const uint32_t trailing = m > 0 ? m - 1u : 0u;
  for (const MacroRecord& r : image_.records) {
    if (r.code != 0)
      macro_lines_.push_back(command_line(r));
    else if (r.offset < trailing && !place_labels(r.offset))
      macro_lines_.push_back(">start");  // a record no label owns any more: start defined again
  }
  labels_beyond_the_stream(trailing);
  labels_of_pass_one(static_cast<uint16_t>(named + 1));
  for (const auto& [label, slots] : slots_of_)
    problems_.push_back("key_bindings: label " + std::to_string(label) + " is bound to keys but has no record");
  for (const std::string& s : macro_lines_) line(s);
}

void Writer::captions() {
  line("*FUNCKEY");
  for (int bank = 0; bank < kCaptionSlots / kCaptionsPerBank; ++bank) {
    std::string list;
    for (int i = 0; i < kCaptionsPerBank; ++i) {
      const std::string_view caption =
          field_at(t_.funckey_labels, static_cast<size_t>(bank * kCaptionsPerBank + i), kCaptionBytes);
      if (caption.find(',') != std::string_view::npos) problems_.push_back("funckey_labels: a caption holds ','");
      if (i) list += ",";
      list += caption;
    }
    line(spelt(">" + std::to_string(bank) + "=", list, "funckey_labels"));
  }
}

void Writer::treedir() {
  // Every text in the order it was stored; a text no letter points at any
  // more went to a letter that got another text later.
  std::vector<std::pair<uint16_t, int>> texts;  // offset, letter
  for_each_text(t_.treedir_text, t_.treedir_text_size, 1, [&](uint16_t o, std::string_view) {
    int letter = -1;
    for (int k = 0; k < kTreedirEntries; ++k)
      if (t_.treedir_offsets[k] == o) letter = k;
    if (letter < 0)
      for (int k = 0; k < kTreedirEntries; ++k)
        if (t_.treedir_offsets[k] > o) letter = k;
    if (letter < 0) problems_.push_back("treedir_text: a text no letter can have stored");
    texts.emplace_back(o, letter);
  });
  if (texts.empty()) return;
  line("*TREEDIR");
  for (const auto& [offset, letter] : texts) {
    if (letter < 0) continue;
    line(spelt(std::string(1, static_cast<char>('A' + letter)) + "=",
               text_at(t_.treedir_text, t_.treedir_text_size, offset), "treedir_text"));
  }
}

RecoveredConfig Writer::run() {
  line("; recovered by zeldump: compiles into the image it was read from");
  settings();
  menus();
  launch();
  macros();
  captions();
  treedir();
  // The #string definitions before every line that refers to them.
  text_.insert(text_.find('\n') + 1, definitions_);
  if (pass_one_labels_) line("#string," + std::string(kPassTwo) + "=2");
  return {text_, problems_};
}

}  // namespace

RecoveredConfig write_config(const DecodedImage& image) { return Writer(image).run(); }

std::vector<std::string> lines_not_surviving_utf8(const std::string& sjis) {
  std::vector<std::string> changed;
  Utf8ToSjis back;
  std::string again;
  int number = 0;
  for (size_t start = 0; start < sjis.size();) {
    size_t end = sjis.find('\n', start);
    if (end == std::string::npos) end = sjis.size();
    const std::string_view line(sjis.data() + start, end - start);
    ++number;
    if (!back.convert(utf8_of(line), again) || again != line)
      changed.push_back("line " + std::to_string(number) + " of the configuration does not survive UTF-8: " +
                        utf8_of(line));
    start = end + 1;
  }
  return changed;
}

}  // namespace zel
