// SPDX-License-Identifier: MIT
#include "sections/menus.h"

#include "base/decimal.h"
#include "sections/labels.h"

namespace zel {

namespace {

// Cuts the next field off `rest` at its first ','; a missing field is empty.
std::string_view next_field(std::string_view& rest) {
  // With no comma left, substr(0, npos) takes the whole rest and the rest becomes empty, so later
  // calls give empty fields: "1,2" yields 1, 2 and an empty third.
  size_t comma = rest.find(',');
  std::string_view field = rest.substr(0, comma);
  rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  return field;
}

void compile_header(Sections& s, const Statement& st) {
  Tables& t = s.tables;
  // Stored even when the lookup fails: an index of kMenus or above makes compile_item skip the
  // items under this header, which would otherwise land in the menu before.
  t.menu_current = lookup_menu_label(s, st.key.substr(1), Use::own_line);
  t.menu_item_count = 0;
  std::string_view rest = st.value.value_or("");
  uint16_t numbers[3];
  for (uint16_t& n : numbers) {
    const std::string_view field = next_field(rest);
    if (!reads_plainly(field)) s.diag.warn(Warning::number, field);
    n = read_decimal(field);
  }
  // The title is everything behind the third comma.
  std::string_view title = rest;
  if (t.menu_current >= kMenus) return;  // the lookup has reported it
  uint16_t offset;
  // The text goes in first, so a full text area leaves the numbers and the title offset of this
  // menu as they were.
  if (!append_text(t.menu_text, t.menu_text_size, title, offset)) {
    s.diag.report(Error::menu_text_full);
    return;
  }
  for (int k = 0; k < 3; ++k) t.menu_numbers[k][t.menu_current] = numbers[k];
  t.menu_title_offsets[t.menu_current] = offset;
}

void compile_item(Sections& s, const Statement& st) {
  Tables& t = s.tables;
  if (t.menu_current >= kMenus) return;
  if (t.menu_item_count >= kMenuItems) {
    s.diag.report(Error::too_many_menu_items);
    return;
  }
  uint16_t offset;
  if (!append_text(t.menu_text, t.menu_text_size, st.key.substr(1), offset)) {
    s.diag.report(Error::menu_text_full);
    return;
  }
  // One flat table with kMenuItems entries for each menu: with 25 of them, item 0 of menu 1 is
  // entry 25.
  t.menu_item_offsets[t.menu_current * kMenuItems + t.menu_item_count] = offset;
  ++t.menu_item_count;
}

}  // namespace

void compile_menu_statement(Sections& s, const Statement& st) {
  if (st.key[0] == '>')
    compile_header(s, st);
  else if (st.key[0] == '-')
    compile_item(s, st);
  else
    s.diag.warn(Warning::ignored_line, st.key);
}

}  // namespace zel
