#include "sections/macro_compiler.h"

#include <algorithm>
#include <string>

#include "image/macro_commands.h"
#include "sections/key_bindings.h"
#include "sections/labels.h"

namespace zel {

namespace {

int command_code(std::string_view name) {
  // The empty name would compile to code 0, which reads as a label record.
  if (name.empty()) return -1;
  for (size_t i = 1; i < kMacroCommands.size(); ++i)
    if (kMacroCommands[i] == name) return static_cast<int>(i);
  return -1;
}

// Replaces the label reference at the end of `argument` by the label's
// index in decimal.
void rewrite_reference(Sections& s, Reference kind, std::string& argument) {
  const size_t start = reference_start(argument, kind);
  std::string_view name = std::string_view(argument).substr(start);
  uint16_t index = 0;
  switch (kind) {
    case Reference::macro_last_field: index = lookup_macro_label(s, name); break;
    case Reference::menu_whole: index = lookup_menu_label(s, name); break;
    case Reference::launch_whole: index = lookup_launch_label(s, name); break;
    case Reference::none: return;
  }
  argument.replace(start, std::string::npos, std::to_string(index));
}

void put_byte(Sections& s, uint8_t b) {
  if (s.macro_cursor < kMacroCodeCapacity) s.tables.macro_code[s.macro_cursor] = b;
}

void compile_label_line(Sections& s, const Statement& st) {
  // A label record beyond the block lies beyond the stream in any case: only
  // its entry offset counts.
  put_byte(s, 0);
  ++s.macro_cursor;
  uint16_t index = lookup_macro_label(s, st.key.substr(1));
  if (st.value) bind_keys(s, *st.value, index);
  if (index < kMacroEntries) s.tables.macro_entry_offsets[index] = static_cast<uint16_t>(s.macro_cursor);
}

void compile_command_line(Sections& s, const Statement& st) {
  std::string_view name = st.key.substr(0, st.key.find(','));
  size_t comma = st.copy.find(',');
  std::string argument;
  if (comma != std::string_view::npos) argument = st.copy.substr(comma + 1);

  int code = command_code(name);
  if (code < 0) {
    s.diag.report(Error::unknown_command, name);
  } else {
    Reference kind = reference_of(code);
    if (kind != Reference::none) rewrite_reference(s, kind, argument);
    // The record (code, argument, terminator) and the zero behind it.
    if (s.macro_cursor + argument.size() + 3 > kMacroCodeCapacity) {
      s.diag.report(Error::macro_code_full);
    } else {
      uint8_t* out = s.tables.macro_code.data() + s.macro_cursor;
      out[0] = static_cast<uint8_t>(code);
      std::copy(argument.begin(), argument.end(), out + 1);
      out[argument.size() + 1] = 0;
      s.macro_cursor += static_cast<int>(argument.size() + 2);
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
