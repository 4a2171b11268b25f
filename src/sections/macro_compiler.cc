// SPDX-License-Identifier: MIT
#include "sections/macro_compiler.h"

#include <algorithm>
#include <charconv>

#include "base/byte_scan.h"
#include "base/perfect_names.h"
#include "image/macro_commands.h"
#include "sections/key_bindings.h"
#include "sections/labels.h"

namespace zel {

namespace {

// The commands by their code less 1: the empty name of code 0 would
// compile to a zero, which reads as a label record.
constexpr auto kCommandNames = [] {
  std::array<std::string_view, kMacroCommands.size() - 1> names;
  for (size_t i = 1; i < kMacroCommands.size(); ++i) names[i - 1] = kMacroCommands[i];
  return PerfectNames<names.size()>(names);
}();
static_assert(kCommandNames.find("end") == 0 && kCommandNames.find("strcmpi") == 83 && kCommandNames.find("") < 0);

// `name` has 8 readable bytes behind its start.
int command_code(std::string_view name) {
  const int i = kCommandNames.find_padded(name);
  return i < 0 ? -1 : i + 1;
}

// The index of the label the reference `name` names, in the registry of
// its kind.
uint16_t label_index(Sections& s, Reference kind, std::string_view name) {
  switch (kind) {
    case Reference::macro_last_field: return lookup_macro_label(s, name);
    case Reference::menu_whole: return lookup_menu_label(s, name);
    case Reference::launch_whole: return lookup_launch_label(s, name);
    case Reference::none: break;
  }
  return 0;
}

void put_byte(Sections& s, uint8_t b) {
  if (s.macro_cursor < kMacroCodeCapacity) s.tables.macro_code[s.macro_cursor] = b;
}

void compile_label_line(Sections& s, const Statement& st) {
  // A label record beyond the block lies beyond the stream in any case: only
  // its entry offset counts.
  put_byte(s, 0);
  ++s.macro_cursor;
  uint16_t index = lookup_macro_label(s, st.key.substr(1), Use::own_line);
  if (st.value) bind_keys(s, *st.value, index);
  if (index < kMacroEntries) s.tables.macro_entry_offsets[index] = static_cast<uint16_t>(s.macro_cursor);
}

void compile_command_line(Sections& s, const Statement& st) {
  // The key is the front of the copy: a ',' in the key is the copy's first.
  const size_t comma = find_padded<','>(st.copy);
  const std::string_view name = st.key.substr(0, comma);
  std::string_view argument;
  if (comma != std::string_view::npos) argument = st.copy.substr(comma + 1);

  int code = command_code(name);
  if (code < 0) {
    s.diag.report(Error::unknown_command, name);
  } else {
    // A label reference at the argument's end is written as the label's
    // index in decimal.
    std::string_view kept = argument;
    char digits[8];
    size_t digit_count = 0;
    if (const Reference kind = reference_of(code); kind != Reference::none) {
      const size_t start = reference_start(argument, kind);
      const uint16_t index = label_index(s, kind, argument.substr(start));
      kept = argument.substr(0, start);
      digit_count = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, index).ptr - digits);
    }
    const size_t size = kept.size() + digit_count;
    // The record (code, argument, terminator) and the zero behind it.
    if (s.macro_cursor + size + 3 > kMacroCodeCapacity) {
      s.diag.report(Error::macro_code_full);
    } else {
      uint8_t* out = s.tables.macro_code.data() + s.macro_cursor;
      out[0] = static_cast<uint8_t>(code);
      std::copy(kept.begin(), kept.end(), out + 1);
      std::copy(digits, digits + digit_count, out + 1 + kept.size());
      out[size + 1] = 0;
      s.macro_cursor += static_cast<int>(size + 2);
      put_byte(s, 0);
    }
  }
  s.tables.macro_code_size = static_cast<uint16_t>(std::min(s.macro_cursor + 1, kMacroCodeCapacity));
}

}  // namespace

void compile_macro_statement(Sections& s, const Statement& st) {
  if (st.key[0] == '>')
    compile_label_line(s, st);
  else
    compile_command_line(s, st);
}

}  // namespace zel
