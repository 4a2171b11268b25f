/*
 * Fills fixed-size caption slots from comma-separated lists and files one text per drive letter. A
 * '>' caption statement first moves caption_cursor to a bank, then reads its value; other caption
 * statements continue where the cursor stands, so their order matters. Tree texts go through
 * append_text, and the letter picks the entry for the offset.
 */
#include "sections/captions_treedir.h"

#include <algorithm>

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
    size_t comma = list.find(',');
    // One byte of the slot stays back for the terminator that the zero fill leaves; a longer
    // caption is cut without a report.
    std::string_view caption = list.substr(0, comma).substr(0, kCaptionBytes - 1);
    auto slot = s.tables.funckey_labels.begin() + s.caption_cursor * kCaptionBytes;
    std::fill(slot, slot + kCaptionBytes, 0);
    std::copy(caption.begin(), caption.end(), slot);
    ++s.caption_cursor;
    // Tested after the store, so an empty list still blanks one slot, and "a,,b" takes three.
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
}

void compile_treedir_statement(Sections& s, const Statement& st) {
  if (st.key.empty()) return;
  unsigned char c = static_cast<unsigned char>(st.key[0]);
  if (c >= 0x61 && c <= 0x7F) c = static_cast<unsigned char>(c - 0x20);
  if (c < 'A' || c >= 'A' + kTreedirEntries) {
    s.diag.report(Error::bad_drive);
    return;
  }
  Tables& t = s.tables;
  uint16_t offset;
  if (!append_text(t.treedir_text, t.treedir_text_size, st.value.value_or(""), offset)) {
    s.diag.report(Error::treedir_text_full);
    return;
  }
  t.treedir_offsets[c - 'A'] = offset;
}

}  // namespace zel
