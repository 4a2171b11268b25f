#include "dump/parts.h"

#include "image/macro_commands.h"

namespace zel {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool key_slot_used(const Tables& t, int slot) { return t.key_bindings[slot] != 0 || t.help_offsets[slot] != 0; }

std::string key_binding_text(const Tables& t, int slot) {
  std::string s = "label " + std::to_string(t.key_bindings[slot]);
  if (t.help_offsets[slot] != 0) s += "  help " + quoted(text_at(t.help_text, t.help_text_size, t.help_offsets[slot]));
  return s;
}

bool launch_entry_used(const Tables& t, int entry) {
  return !field_at(t.launch_patterns, static_cast<size_t>(entry), kPatternBytes).empty() ||
         t.launch_command_offsets[entry] != 0;
}

std::string launch_entry_text(const Tables& t, int entry) {
  return quoted(field_at(t.launch_patterns, static_cast<size_t>(entry), kPatternBytes)) + " = " +
         quoted(text_at(t.launch_text, t.launch_text_size, t.launch_command_offsets[entry]));
}

std::string menu_header_text(const Tables& t, int menu) {
  return std::to_string(t.menu_numbers[0][menu]) + ", " + std::to_string(t.menu_numbers[1][menu]) + ", " +
         std::to_string(t.menu_numbers[2][menu]) + ", " +
         quoted(text_at(t.menu_text, t.menu_text_size, t.menu_title_offsets[menu]));
}

std::string command_text(const MacroRecord& r) {
  std::string s(kMacroCommands[r.code]);
  if (!r.argument.empty()) s += "," + r.argument;
  return s;
}

}  // namespace zel
