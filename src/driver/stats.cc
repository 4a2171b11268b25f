// SPDX-License-Identifier: MIT
#include "driver/stats.h"

#include <cstdio>

#include "sections/labels.h"

namespace zel {

// Gathers usage figures from the registry counts, the sizes kept in the tables and a caption count
// made here, then prints them through one shared row format, followed by the charset of the files
// read. The tables pointer is dereferenced at once, so the result must hold tables.
void print_stats(const CompileResult& c, Console& err) {
  const Tables& t = *c.tables;
  const RegistryUse& use = c.use;
  int captions = 0;
  // A caption slot counts as used when its first byte is not zero; slot i starts at i *
  // kCaptionBytes.
  for (int i = 0; i < kCaptionSlots; ++i) captions += t.funckey_labels[static_cast<size_t>(i * kCaptionBytes)] != 0;
  struct Row {
    const char* name;
    int used, capacity;
  };
  const Row rows[] = {
      {"macro labels", use.macro_labels, kMacroLabelLimit},
      {"menu labels", use.menu_labels, kMenus - 1},
      {"launch labels", use.launch_labels, kLaunchGroups - 1},
      {"macro_code", t.macro_code_size, kMacroCodeCapacity},
      {"help_text", t.help_text_size, kHelpTextCapacity},
      {"menu_text", t.menu_text_size, kMenuTextCapacity},
      {"launch_text", t.launch_text_size, kLaunchTextCapacity},
      {"treedir_text", t.treedir_text_size, kTreedirTextCapacity},
      {"captions", captions, kCaptionSlots},
      {"#def bodies", use.defs, MacroRegistry::kCapacity},
      {"#string variables", use.strings, StringRegistry::kCapacity},
  };
  for (const Row& r : rows) {
    char line[96];
    // Integer division rounds down, so 199 of 200 shows 99%, and a capacity of 0 shows 0% instead
    // of dividing by zero.
    std::snprintf(line, sizeof line, "zelcust: %-18s %6d of %6d  %3d%%\n", r.name, r.used, r.capacity,
                  r.capacity ? r.used * 100 / r.capacity : 0);
    err.write(line);
  }
  // How each file was read.
  for (const Reader::FileRead& f : c.files_read)
    err.write("zelcust: read " + f.path + " as " + (f.charset == InputCharset::utf8 ? "UTF-8" : "Shift_JIS") + "\n");
}

}  // namespace zel
