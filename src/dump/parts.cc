// SPDX-License-Identifier: MIT
#include "dump/parts.h"

#include "image/items.h"
#include "image/keys.h"
#include "image/macro_commands.h"

namespace zel {

// Nothing inside the text is escaped, so a quote in it appears as it is.
std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::optional<uint16_t> written_index(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // Checking after each digit keeps the sum far from overflow, at most 655359 before the test,
    // however long the text. "65535" passes, while "99999999999" stops at its fifth digit. Leading
    // zeros are accepted.
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

// A binding of 0 is both label 0 and an unbound slot, so a key on label 0 shows up only through
// its help text.
bool key_slot_used(const Tables& t, int slot) { return t.key_bindings[slot] != 0 || t.help_offsets[slot] != 0; }

std::string key_binding_text(const Tables& t, int slot) {
  std::string s = "label " + std::to_string(t.key_bindings[slot]);
  if (t.help_offsets[slot] != 0) s += "  help " + quoted(text_at(t.help_text, t.help_text_size, t.help_offsets[slot]));
  return s;
}

bool launch_entry_used(const Tables& t, int entry) {
  // Either half is enough. The pattern is needed because a command may start at offset 0: where
  // "edit" is the only command, it fills the 5 bytes of launch_text from the first.
  return !field_at(t.launch_patterns, static_cast<size_t>(entry), kPatternBytes).empty() ||
         t.launch_command_offsets[entry] != 0;
}

std::string launch_entry_text(const Tables& t, int entry) {
  return quoted(field_at(t.launch_patterns, static_cast<size_t>(entry), kPatternBytes)) + " = " +
         quoted(text_at(t.launch_text, t.launch_text_size, t.launch_command_offsets[entry]));
}

std::string menu_header_text(const Tables& t, int menu) {
  // The first index picks one of the three header fields, the second the menu.
  return std::to_string(t.menu_numbers[0][menu]) + ", " + std::to_string(t.menu_numbers[1][menu]) + ", " +
         std::to_string(t.menu_numbers[2][menu]) + ", " +
         quoted(text_at(t.menu_text, t.menu_text_size, t.menu_title_offsets[menu]));
}

std::string command_text(const MacroRecord& r) {
  // The code is used as an index without a check, so it must be one that has a command;
  // decode_image refuses a record such as one of code 85.
  std::string s(kMacroCommands[r.code]);
  if (!r.argument.empty()) s += "," + r.argument;
  return s;
}

void walk_parts(const Tables& t, PartWalk& walk) {
  using Kind = PartWalk::Kind;
  // Each begin comes before the tests for its kind, so a heading appears even where no part
  // follows.
  walk.begin(Kind::colours);
  for (size_t i = 0; i < kColorItems.size(); ++i) walk.colour(i, t.color_values[i]);
  walk.begin(Kind::others);
  for (size_t i = 0; i < kOtherItems.size(); ++i) walk.other(i, t.other_values[i]);
  // The name is passed on even when empty, unlike the parts below.
  walk.comment_file(field_at(t.comment_file_name, 0, kCommentFileBytes));
  walk.begin(Kind::keys);
  for (int modifier = 0; modifier < kModifierCount; ++modifier)
    for (int i = 0; i < kKeyCount; ++i) {
      // Keys come in list order within each modifier, not in slot order; key_slot then finds where
      // the tables keep the pair.
      const int key = kKeyListOrder[i];
      if (const int slot = key_slot(key, modifier); key_slot_used(t, slot)) walk.key(modifier, key, slot);
    }
  walk.begin(Kind::macros);
  for (int i = 0; i < kMacroEntries; ++i)
    if (t.macro_entry_offsets[i] != 0) walk.macro_label(i, t.macro_entry_offsets[i]);
  walk.begin(Kind::launch);
  for (int g = 0; g < kLaunchGroups; ++g)
    for (int e = 0; e < kLaunchEntries; ++e)
      if (launch_entry_used(t, g * kLaunchEntries + e)) walk.launch_entry(g, e);
  walk.begin(Kind::menus);
  for (int m = 0; m < kMenus; ++m) {
    // A title offset of 0 means no menu here, and its numbers and items are passed over with it.
    if (t.menu_title_offsets[m] == 0) continue;
    walk.menu(m);
    for (int i = 0; i < kMenuItems; ++i)
      if (const uint16_t offset = t.menu_item_offsets[m * kMenuItems + i])
        walk.menu_item(m, i, text_at(t.menu_text, t.menu_text_size, offset));
  }
  walk.begin(Kind::captions);
  // Captions are fixed-width fields without offsets, so only an empty text tells an unused slot.
  for (int s = 0; s < kCaptionSlots; ++s)
    if (const std::string_view c = field_at(t.funckey_labels, static_cast<size_t>(s), kCaptionBytes); !c.empty())
      walk.caption(s, c);
  walk.begin(Kind::drives);
  for (int k = 0; k < kTreedirEntries; ++k)
    if (t.treedir_offsets[k] != 0)
      walk.drive(static_cast<char>('A' + k), text_at(t.treedir_text, t.treedir_text_size, t.treedir_offsets[k]));
}

}  // namespace zel
