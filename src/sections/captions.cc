// SPDX-License-Identifier: MIT
#include "sections/captions.h"

#include "base/byte_scan.h"
#include "base/decimal.h"

namespace zel {

void compile_caption_statement(Sections& s, const Statement& st) {
  std::string_view list = st.key;
  if (st.key[0] == '>') {
    int16_t cursor = static_cast<int16_t>(kCaptionsPerBank * read_decimal(st.key.substr(1)));
    // A product that comes out negative would lie before the block: it
    // selects no bank, like banks 4 and up.
    s.caption_cursor = cursor < 0 ? static_cast<int16_t>(kCaptionSlots) : cursor;
    list = st.value.value_or("");
  }
  while (s.caption_cursor < kCaptionSlots) {
    size_t comma = find_padded<','>(list);
    std::string_view caption = list.substr(0, comma);
    if (caption.size() > kCaptionBytes - 1) {
      s.diag.warn(Warning::field_cut, caption);
      caption = caption.substr(0, kCaptionBytes - 1);
    }
    write_field(s.tables.funckey_labels, static_cast<size_t>(s.caption_cursor), kCaptionBytes, caption);
    ++s.caption_cursor;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace zel
