// SPDX-License-Identifier: MIT
#include "sections/treedir.h"

namespace zel {

void compile_treedir_statement(Sections& s, const Statement& st) {
  if (st.key.empty()) return;
  unsigned char c = static_cast<unsigned char>(st.key[0]);
  // Folds lower case to upper, and also { (0x7B) to [ (0x5B), which has the last entry. 0x7F
  // becomes _ and is turned away below.
  if (c >= 0x61 && c <= 0x7F) c = static_cast<unsigned char>(c - 0x20);
  if (c < 'A' || c >= 'A' + kTreedirEntries) {
    s.diag.report(Error::bad_drive, st.key);
    return;
  }
  Tables& t = s.tables;
  uint16_t offset;
  if (!append_text(t.treedir_text, t.treedir_text_size, st.value.value_or(""), offset)) {
    s.diag.report(Error::treedir_text_full);
    return;
  }
  t.treedir_offsets[c - 'A'] = offset;
  // A longer key still counts by its first letter; the warning comes only once the text is stored.
  if (st.key.size() > 1) s.diag.warn(Warning::treedir_key, st.key);
}

}  // namespace zel
