// SPDX-License-Identifier: MIT
#include "image/macro_commands.h"

namespace zel {

size_t reference_start(std::string_view argument, Reference kind) {
  size_t start = argument.size();
  while (start > 0) {
    unsigned char c = static_cast<unsigned char>(argument[start - 1]);
    // In "a b,lab" a last-field reference starts at 4, the others at 2; a trailing blank leaves it
    // empty.
    if (c <= 0x20 || (kind == Reference::macro_last_field && c == ',')) break;
    --start;
  }
  return start;
}

}  // namespace zel
