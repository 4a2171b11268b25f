// SPDX-License-Identifier: MIT
#include "dump/diff.h"

#include <functional>
#include <map>
#include <optional>

#include "dump/parts.h"
#include "image/items.h"
#include "image/keys.h"
#include "image/macro_commands.h"

namespace zel {

namespace {

// The macro labels of an image: each label's commands, up to the next label
// record, by index.
std::map<int, std::vector<const MacroRecord*>> macros_of(const DecodedImage& image) {
  std::map<uint32_t, int> label_at;  // a label record's offset: its label
  // An entry is the offset of the label's record plus one, so 41 means the record at offset 40 and
  // 0 is left free to mean no label. Where two labels have the same entry, emplace keeps the lower
  // index.
  for (int i = 0; i < kMacroEntries; ++i)
    if (const uint16_t entry = image.tables->macro_entry_offsets[i]; entry != 0) label_at.emplace(entry - 1u, i);
  std::map<int, std::vector<const MacroRecord*>> macros;
  // This points at a value inside `macros`. Adding further labels doesn't invalidate it, because
  // std::map never moves its elements.
  std::vector<const MacroRecord*>* current = nullptr;
  // Only a record with code 0 changes the current label. Commands before the first label, or after
  // a label record that no table entry points to, belong to no index and are passed over. The
  // lists point into image.records, so the image must outlive the result.
  for (const MacroRecord& r : image.records) {
    if (r.code == 0) {
      auto it = label_at.find(r.offset);
      current = it == label_at.end() ? nullptr : &macros[it->second];
    } else if (current) {
      current->push_back(&r);
    }
  }
  // An entry whose offset matches no label record still gets an empty list, so the label counts as
  // present and shows as "(no commands)".
  for (const auto& [offset, label] : label_at) macros.try_emplace(label);
  return macros;
}

// A command with the macro label it names written through `name_of`.
std::string command_with(const MacroRecord& r, const std::function<std::string(int)>& name_of) {
  // A command whose last field names no macro label, or whose field does not read as a number,
  // keeps its plain text. Otherwise only the tail of the argument from `start` is replaced, in a
  // copy, since the record belongs to the image.
  if (reference_of(r.code) != Reference::macro_last_field) return command_text(r);
  const size_t start = reference_start(r.argument, Reference::macro_last_field);
  const std::optional<uint16_t> index = written_index(std::string_view(r.argument).substr(start));
  if (!index) return command_text(r);
  MacroRecord named = r;
  named.argument = r.argument.substr(0, start) + name_of(*index);
  return command_text(named);
}

// The choice of `name_of` decides what two equal strings mean: equal apart from label names when
// each name becomes "@", or equal in full when the names are numbers of the same image.
std::string commands_with(const std::vector<const MacroRecord*>& commands,
                          const std::function<std::string(int)>& name_of) {
  std::string s;
  for (const MacroRecord* r : commands) s += (s.empty() ? "" : "; ") + command_with(*r, name_of);
  return s.empty() ? "(no commands)" : s;
}

// Which macro label of the new image each one of the old image is: first
// those with the same commands (the labels they name aside), in their
// order; then, of those left, the ones with the same index.
struct LabelMatch {
  std::map<int, int> to_new;  // old index: new index
  std::map<int, int> to_old;
  std::map<int, bool> by_content;  // old index: matched by its commands
};

// Pairs labels one to one in three passes, the surest first. Each pass skips labels already
// paired, so `to_new` and `to_old` stay inverses of each other. Labels left without a partner are
// missing from the maps, which diff_images reads as removed or added.
LabelMatch match_labels(const std::map<int, std::vector<const MacroRecord*>>& a,
                        const std::map<int, std::vector<const MacroRecord*>>& b) {
  // With each label name written as "@", a command that names label 3 and the same command naming
  // label 7 give the same key. Renumbering alone therefore doesn't prevent a match.
  const auto anonymous = [](int) { return std::string("@"); };
  std::map<std::string, std::vector<int>> new_by_commands;
  for (const auto& [index, commands] : b) new_by_commands[commands_with(commands, anonymous)].push_back(index);
  LabelMatch m;
  auto pair = [&](int old_index, int new_index, bool content) {
    m.to_new[old_index] = new_index;
    m.to_old[new_index] = old_index;
    m.by_content[old_index] = content;
  };
  // The start label is itself in both.
  if (a.contains(0) && b.contains(0)) pair(0, 0, commands_with(a.at(0), anonymous) == commands_with(b.at(0), anonymous));
  std::map<std::string, size_t> taken;
  for (const auto& [index, commands] : a) {
    if (index == 0) continue;
    const std::string key = commands_with(commands, anonymous);
    auto it = new_by_commands.find(key);
    if (it == new_by_commands.end()) continue;
    // Counts how far the new labels with this key have been used up, starting at 0. If old labels
    // 1 and 2 and new labels 3 and 5 all have the same commands, 1 pairs with 3 and 2 with 5; a
    // third old label finds the list exhausted and waits for the next pass.
    size_t& next = taken[key];
    while (next < it->second.size() && (it->second[next] == 0 || m.to_old.contains(it->second[next]))) ++next;
    if (next < it->second.size()) pair(index, it->second[next++], true);
  }
  // This must wait until the loop above has finished. Pairing by index any earlier could take a
  // new label whose commands belong to a later old label.
  for (const auto& [index, commands] : a)
    if (!m.to_new.contains(index) && b.contains(index) && !m.to_old.contains(index)) pair(index, index, false);
  return m;
}

// Each part but the macro labels: a name, the value shown, and the value
// compared, in which the old image's label numbers are those of the new.
struct Part {
  std::string name, shown, compared;
};

// Collects the parts as walk_parts reports them. The name is what diff_images looks a part up by,
// so it must be distinct within one image and the same for the same part in both. `macro_label`
// does nothing because labels are compared by their commands instead.
class Named : public PartWalk {
 public:
  Named(const Tables& t, std::function<std::string(int)> compared_label) : t_(t), label_(std::move(compared_label)) {}
  std::vector<Part> parts;

  void colour(size_t i, uint16_t value) override {
    add("*COLOR " + std::string(kColorItems[i].name), std::to_string(value));
  }
  void other(size_t i, uint16_t value) override {
    add("*OTHER " + std::string(kOtherItems[i].name), std::to_string(value));
  }
  void comment_file(std::string_view name) override { add("comment file", quoted(name)); }
  // The label goes through `label_` only in the compared text, while the shown text keeps the
  // image's own number. A key that ran old label 3 and now runs its match, label 5, compares equal
  // as "label 5". The help text is part of the comparison, so a change in it alone is reported
  // too.
  void key(int modifier, int key, int slot) override {
    std::string compared = "label " + label_(t_.key_bindings[slot]);
    if (t_.help_offsets[slot] != 0)
      compared += "  help " + quoted(text_at(t_.help_text, t_.help_text_size, t_.help_offsets[slot]));
    add("key " + std::string(1, kModifierMarks[modifier]) + "[ " + std::string(kKeyNames[key]) + " ]",
        key_binding_text(t_, slot), compared);
  }
  void macro_label(int, uint16_t) override {}
  void launch_entry(int g, int e) override {
    const int entry = g * kLaunchEntries + e;
    // A command made of '>' and a number names a macro label, so that number is translated as for
    // keys. With old label 3 matched to 5, ">3" is compared as ">5". Other commands are compared
    // as they stand.
    std::string command(text_at(t_.launch_text, t_.launch_text_size, t_.launch_command_offsets[entry]));
    if (command.starts_with('>'))
      if (const std::optional<uint16_t> index = written_index(std::string_view(command).substr(1))) command = ">" + label_(*index);
    add("launch group " + std::to_string(g) + " entry " + std::to_string(e), launch_entry_text(t_, entry),
        quoted(field_at(t_.launch_patterns, static_cast<size_t>(entry), kPatternBytes)) + " = " + quoted(command));
  }
  void menu(int m) override { add("menu " + std::to_string(m), menu_header_text(t_, m)); }
  void menu_item(int m, int i, std::string_view text) override {
    add("menu " + std::to_string(m) + " item " + std::to_string(i), quoted(text));
  }
  void caption(int s, std::string_view text) override {
    add("caption bank " + std::to_string(s / kCaptionsPerBank) + " slot " + std::to_string(s % kCaptionsPerBank),
        quoted(text));
  }
  void drive(char letter, std::string_view text) override { add("drive " + std::string(1, letter), quoted(text)); }

 private:
  // An empty `compared` means that the part names no label, so its shown text is compared.
  void add(std::string name, std::string shown, std::string compared = {}) {
    if (compared.empty()) compared = shown;
    parts.push_back({std::move(name), std::move(shown), std::move(compared)});
  }
  const Tables& t_;
  std::function<std::string(int)> label_;
};

std::vector<Part> parts_of(const DecodedImage& image, std::function<std::string(int)> compared_label) {
  Named named(*image.tables, std::move(compared_label));
  walk_parts(*image.tables, named);
  // The explicit move is needed because a member of a local object is not moved implicitly on
  // return; without it the whole list would be copied.
  return std::move(named.parts);
}

}  // namespace

// Both sides are brought to the new image's label numbers before comparing, so the labels have to
// be matched before the parts are collected. Printed values still use each image's own numbers.
std::vector<std::string> diff_images(const DecodedImage& a, const DecodedImage& b) {
  const auto old_macros = macros_of(a), new_macros = macros_of(b);
  const LabelMatch match = match_labels(old_macros, new_macros);
  // A number that names no label of the old image stays what it is.
  const auto as_new = [&](int old_index) {
    auto it = match.to_new.find(old_index);
    if (it != match.to_new.end()) return std::to_string(it->second);
    // The "old " prefix keeps a label without a match from looking like the new label of the same
    // number. A key on unmatched old label 4 compares as "label old 4" and so differs from "label
    // 4".
    return old_macros.contains(old_index) ? "old " + std::to_string(old_index) : std::to_string(old_index);
  };
  const auto own = [](int index) { return std::to_string(index); };
  const std::vector<Part> old_parts = parts_of(a, as_new), new_parts = parts_of(b, own);
  // These maps point into the two vectors above, which are const and so can't reallocate under the
  // pointers.
  std::map<std::string, const Part*> old_map, new_map;
  for (const Part& p : old_parts) old_map[p.name] = &p;
  for (const Part& p : new_parts) new_map[p.name] = &p;
  std::vector<std::string> lines, added;
  for (const Part& p : old_parts) {
    auto it = new_map.find(p.name);
    if (it == new_map.end())
      lines.push_back("- " + p.name + ": " + p.shown);
    else if (it->second->compared != p.compared)
      lines.push_back(p.name + ": " + p.shown + " -> " + it->second->shown);
  }
  for (const Part& p : new_parts)
    if (!old_map.contains(p.name)) added.push_back("+ " + p.name + ": " + p.shown);
  // The macro labels, by what they run.
  int moved = 0;
  // Every old label ends up here as removed, as changed, or as the same with no line of its own.
  // The number of a matched label is looked at separately from its commands, so one label can both
  // count as moved and get a line.
  for (const auto& [index, commands] : old_macros) {
    auto it = match.to_new.find(index);
    const std::string shown = commands_with(commands, own);
    if (it == match.to_new.end()) {
      lines.push_back("- macro label " + std::to_string(index) + ": " + shown);
      continue;
    }
    if (it->second != index) ++moved;
    // The lookup with at() can't fail, because match_labels only pairs with indexes taken from
    // `new_macros`.
    const std::string now = commands_with(new_macros.at(it->second), own);
    // The old commands are compared with their labels translated. If old label 3 names itself and
    // became label 5, its text names 5 on both sides and no line is written.
    if (commands_with(commands, as_new) == now) continue;
    const std::string names =
        it->second == index ? std::to_string(index) : std::to_string(index) + " -> " + std::to_string(it->second);
    lines.push_back("macro label " + names + ": " + shown + " -> " + now);
  }
  for (const auto& [index, commands] : new_macros)
    if (!match.to_old.contains(index)) added.push_back("+ macro label " + std::to_string(index) + ": " + commands_with(commands, own));
  // Additions are held back until now so that they follow the removals and changes of parts and
  // macro labels alike; only the count of moved labels comes after them.
  lines.insert(lines.end(), added.begin(), added.end());
  if (moved > 0)
    lines.push_back(std::to_string(moved) + (moved == 1 ? " macro label has" : " macro labels have") +
                    " another number, with the same commands");
  return lines;
}

}  // namespace zel
