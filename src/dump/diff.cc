#include "dump/diff.h"

#include <map>

#include "dump/parts.h"
#include "image/items.h"
#include "image/keys.h"

namespace zel {

namespace {

// The commands of the label whose code starts at `entry`, as the listing
// shows them, up to the next label record.
std::string commands_at(const DecodedImage& image, uint16_t entry) {
  std::string s;
  bool inside = false;
  for (const MacroRecord& r : image.records) {
    if (!inside) {
      inside = r.code == 0 && r.offset + 1 == entry;
      continue;
    }
    if (r.code == 0) break;
    s += (s.empty() ? "" : "; ") + command_text(r);
  }
  return s.empty() ? "(no commands)" : s;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> named_parts(const DecodedImage& image) {
  const Tables& t = *image.tables;
  std::vector<std::pair<std::string, std::string>> parts;
  auto add = [&](std::string name, std::string value) { parts.emplace_back(std::move(name), std::move(value)); };
  for (size_t i = 0; i < kColorItems.size(); ++i)
    add("*COLOR " + std::string(kColorItems[i].name), std::to_string(t.color_values[i]));
  for (size_t i = 0; i < kOtherItems.size(); ++i)
    add("*OTHER " + std::string(kOtherItems[i].name), std::to_string(t.other_values[i]));
  add("comment file", quoted(field_at(t.comment_file_name, 0, kCommentFileBytes)));
  for (int modifier = 0; modifier < kModifierCount; ++modifier)
    for (int i = 0; i < kKeyCount; ++i) {
      const int key = kKeyListOrder[i];
      const int slot = key_slot(key, modifier);
      if (key_slot_used(t, slot))
        add("key " + std::string(1, kModifierMarks[modifier]) + "[ " + std::string(kKeyNames[key]) + " ]",
            key_binding_text(t, slot));
    }
  for (int i = 0; i < kMacroEntries; ++i)
    if (t.macro_entry_offsets[i] != 0)
      add("macro label " + std::to_string(i), commands_at(image, t.macro_entry_offsets[i]));
  for (int g = 0; g < kLaunchGroups; ++g)
    for (int e = 0; e < kLaunchEntries; ++e) {
      const int entry = g * kLaunchEntries + e;
      if (launch_entry_used(t, entry))
        add("launch group " + std::to_string(g) + " entry " + std::to_string(e), launch_entry_text(t, entry));
    }
  for (int m = 0; m < kMenus; ++m) {
    if (t.menu_title_offsets[m] == 0) continue;
    add("menu " + std::to_string(m), menu_header_text(t, m));
    for (int i = 0; i < kMenuItems; ++i)
      if (const uint16_t offset = t.menu_item_offsets[m * kMenuItems + i])
        add("menu " + std::to_string(m) + " item " + std::to_string(i),
            quoted(text_at(t.menu_text, t.menu_text_size, offset)));
  }
  for (int s = 0; s < kCaptionSlots; ++s) {
    const std::string_view c = field_at(t.funckey_labels, static_cast<size_t>(s), kCaptionBytes);
    if (!c.empty())
      add("caption bank " + std::to_string(s / kCaptionsPerBank) + " slot " + std::to_string(s % kCaptionsPerBank),
          quoted(c));
  }
  for (int k = 0; k < kTreedirEntries; ++k)
    if (t.treedir_offsets[k] != 0)
      add("drive " + std::string(1, static_cast<char>('A' + k)),
          quoted(text_at(t.treedir_text, t.treedir_text_size, t.treedir_offsets[k])));
  return parts;
}

std::vector<std::string> diff_images(const DecodedImage& a, const DecodedImage& b) {
  const auto old_parts = named_parts(a), new_parts = named_parts(b);
  const std::map<std::string, std::string> old_map(old_parts.begin(), old_parts.end()),
      new_map(new_parts.begin(), new_parts.end());
  std::vector<std::string> lines;
  for (const auto& [name, value] : old_parts) {
    auto it = new_map.find(name);
    if (it == new_map.end())
      lines.push_back("- " + name + ": " + value);
    else if (it->second != value)
      lines.push_back(name + ": " + value + " -> " + it->second);
  }
  for (const auto& [name, value] : new_parts)
    if (!old_map.contains(name)) lines.push_back("+ " + name + ": " + value);
  return lines;
}

}  // namespace zel
