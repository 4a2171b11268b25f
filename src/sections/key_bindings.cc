#include "sections/key_bindings.h"

#include <algorithm>

#include "image/keys.h"
#include "reader/lexical.h"

namespace zel {

int find_key(std::string_view name) {
  for (int k = 0; k < kKeyCount; ++k)
    if (equal_ignoring_case(kKeyNames[k], name)) return k;
  return -1;
}

void bind_keys(Sections& s, std::string_view value, uint16_t label_index) {
  size_t percent = value.find('%');
  std::string_view list = value.substr(0, percent);
  std::optional<std::string_view> help;
  if (percent != std::string_view::npos) help = value.substr(percent + 1);

  size_t p = 0;
  while (p < list.size()) {
    if (list[p] == ',') ++p;
    const size_t spec = p;  // the key spec, its modifier included
    int modifier = 0;
    if (p < list.size()) {
      if (list[p] == '\\') modifier = 1;
      else if (list[p] == '^') modifier = 2;
      else if (list[p] == '@') modifier = 3;
      if (modifier) ++p;
    }
    // The opening character is not examined; the key spec closes at the first
    // ']' or ')' from it on.
    size_t close = list.find_first_of("])", p);
    if (close == std::string_view::npos) {
      // "^c", "c", "[f1": no key.
      if (spec < list.size()) s.diag.warn(Warning::key_syntax, list.substr(spec));
      return;
    }
    const size_t after = std::min(list.find(',', close + 1), list.size());
    // A spec opened otherwise, or with more behind its close, binds as if
    // it were well formed. The ']' key has no other spelling than "]]" or
    // ")]" at the list's end (a spec closed at its first byte names the rest
    // of the list): that is no fault.
    const bool close_key = close == p && p + 2 == list.size() && list[p + 1] == ']';
    if (!close_key && (close == p || (list[p] != '[' && list[p] != '(') || after > close + 1))
      s.diag.warn(Warning::key_syntax, list.substr(spec, after - spec));
    std::string_view name = close == p ? list.substr(p + 1) : list.substr(p + 1, close - p - 1);

    int key = find_key(name);
    if (key < 0) {
      s.diag.report(Error::unknown_key, name);
    } else {
      int slot = key_slot(key, modifier);
      if (s.tables.key_bindings[slot] != 0) s.diag.report(Error::duplicate_key, name);
      s.tables.key_bindings[slot] = label_index;
      if (help && list[close] == ']') {
        uint16_t offset;
        if (append_text(s.tables.help_text, s.tables.help_text_size, *help, offset))
          s.tables.help_offsets[slot] = offset;
        else
          s.diag.report(Error::help_text_full);
      }
    }
    p = list.find(',', close + 1);
    if (p == std::string_view::npos) return;
  }
}

}  // namespace zel
