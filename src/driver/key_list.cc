// SPDX-License-Identifier: MIT
#include "driver/key_list.h"

#include <cstring>

#include "base/format.h"
#include "base/messages.h"

namespace zel {

// Prints the title, then a line for each listed key under one modifier before going on to the
// next. A help text takes precedence over the binding, which only decides the wording when there
// is none.
void print_key_list(const Tables& tables, Console& out, Lang lang) {
  out.write(sjis(Text::kKeyListTitle, lang));
  std::string line;
  for (int modifier = 0; modifier < kModifierCount; ++modifier) {
    const char mark = kModifierMarks[modifier];
    for (int i = 0; i < kListedKeys; ++i) {
      const int key = kKeyListOrder[i];
      const int slot = key_slot(key, modifier);
      const std::string_view name = kKeyNames[key];
      const uint16_t help = tables.help_offsets[slot];
      // Offset 0 stands for no help; one past the end is treated alike, so the subtraction below
      // cannot wrap.
      if (help != 0 && help < tables.help_text.size()) {
        const char* text = reinterpret_cast<const char*>(tables.help_text.data()) + help;
        line = format(sjis(Text::kKeyListHelp, lang),
                      {mark, name, std::string_view(text, strnlen(text, tables.help_text.size() - help))});
      } else if (tables.key_bindings[slot] == 0) {
        line = format(sjis(Text::kKeyListUndefined, lang), {mark, name});
      } else {
        line = format(sjis(Text::kKeyListBound, lang), {mark, name});
      }
      out.write(line);
    }
  }
}

}  // namespace zel
