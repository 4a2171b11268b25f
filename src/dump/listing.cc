#include "dump/listing.h"

#include <string>

#include "image/items.h"
#include "image/keys.h"
#include "image/macro_commands.h"

namespace zel {

namespace {

std::string quoted(std::string_view text) {
  std::string s(1, '"');
  s.append(text);
  s += '"';
  return s;
}

}  // namespace

void print_listing(const DecodedImage& image, Console& out) {
  const Tables& t = *image.tables;
  auto line = [&](const std::string& s) { out.write(s + "\n"); };

  line("[ sizes ]");
  line("  macro_code_size " + std::to_string(t.macro_code_size) + ", launch_text_size " +
       std::to_string(t.launch_text_size) + ", menu_text_size " + std::to_string(t.menu_text_size) +
       ", help_text_size " + std::to_string(t.help_text_size) + ", treedir_text_size " +
       std::to_string(t.treedir_text_size));

  auto items = [&](const char* title, const auto& table, const auto& values) {
    line(title);
    for (size_t i = 0; i < table.size(); ++i)
      line("  " + std::string(table[i].name) + " = " + std::to_string(values[i]) +
           (values[i] == table[i].default_value ? "  (default)" : ""));
  };
  items("[ *COLOR ]", kColorItems, t.color_values);
  items("[ *OTHER ]", kOtherItems, t.other_values);
  line("  comment file name " + quoted(field_at(t.comment_file_name, 0, kCommentFileBytes)));

  line("[ key bindings ]");
  for (int modifier = 0; modifier < kModifierCount; ++modifier) {
    for (int i = 0; i < kKeyCount; ++i) {
      const int key = kKeyListOrder[i];
      const int slot = key_slot(key, modifier);
      if (t.key_bindings[slot] == 0 && t.help_offsets[slot] == 0) continue;
      std::string s = "    ";
      s += kModifierMarks[modifier];
      s += "[ " + std::string(kKeyNames[key]) + " ]\tlabel " + std::to_string(t.key_bindings[slot]);
      if (t.help_offsets[slot] != 0)
        s += "  help " + quoted(text_at(t.help_text, t.help_text_size, t.help_offsets[slot]));
      line(s);
    }
  }

  line("[ *MACRO: macro_code ]");
  for (const MacroRecord& r : image.records) {
    std::string s = "  " + std::to_string(r.offset) + ": ";
    if (r.code == 0) {
      std::string labels;
      for (int i = 0; i < kMacroEntries; ++i)
        if (t.macro_entry_offsets[i] == r.offset + 1) labels += " " + std::to_string(i);
      s += labels.empty() ? "label record" : "label" + labels;
    } else {
      s += std::string(kMacroCommands[r.code]);
      if (!r.argument.empty()) s += "," + r.argument;
    }
    line(s);
  }
  line("  entry offsets:");
  for (int i = 0; i < kMacroEntries; ++i)
    if (t.macro_entry_offsets[i] != 0)
      line("    label " + std::to_string(i) + " at " + std::to_string(t.macro_entry_offsets[i]));

  line("[ *EXECNAME ]");
  for (int g = 0; g < kLaunchGroups; ++g) {
    for (int e = 0; e < kLaunchEntries; ++e) {
      const int entry = g * kLaunchEntries + e;
      const std::string_view p = field_at(t.launch_patterns, static_cast<size_t>(entry), kPatternBytes);
      if (p.empty() && t.launch_command_offsets[entry] == 0) continue;
      line("  group " + std::to_string(g) + " entry " + std::to_string(e) + ": " + quoted(p) + " = " +
           quoted(text_at(t.launch_text, t.launch_text_size, t.launch_command_offsets[entry])));
    }
  }

  line("[ *MENU ]");
  line("  menu_current " + std::to_string(t.menu_current) + ", menu_item_count " +
       std::to_string(t.menu_item_count));
  for (int m = 0; m < kMenus; ++m) {
    if (t.menu_title_offsets[m] == 0) continue;
    line("  menu " + std::to_string(m) + ": " + std::to_string(t.menu_numbers[0][m]) + ", " +
         std::to_string(t.menu_numbers[1][m]) + ", " + std::to_string(t.menu_numbers[2][m]) + ", " +
         quoted(text_at(t.menu_text, t.menu_text_size, t.menu_title_offsets[m])));
    for (int i = 0; i < kMenuItems; ++i) {
      uint16_t offset = t.menu_item_offsets[m * kMenuItems + i];
      if (offset != 0) line("    - " + quoted(text_at(t.menu_text, t.menu_text_size, offset)));
    }
  }

  line("[ *FUNCKEY ]");
  for (int s = 0; s < kCaptionSlots; ++s) {
    const std::string_view c = field_at(t.funckey_labels, static_cast<size_t>(s), kCaptionBytes);
    if (!c.empty())
      line("  bank " + std::to_string(s / kCaptionsPerBank) + " slot " +
           std::to_string(s % kCaptionsPerBank) + ": " + quoted(c));
  }

  line("[ *TREEDIR ]");
  for (int k = 0; k < kTreedirEntries; ++k)
    if (t.treedir_offsets[k] != 0)
      line("  " + std::string(1, static_cast<char>('A' + k)) + ": " +
           quoted(text_at(t.treedir_text, t.treedir_text_size, t.treedir_offsets[k])));
}

}  // namespace zel
