// SPDX-License-Identifier: MIT
#include "image/tables.h"

#include <algorithm>

namespace zel {

Tables::Tables() {
  for (size_t i = 0; i < kColorItems.size(); ++i) color_values[i] = kColorItems[i].default_value;
  for (size_t i = 0; i < kOtherItems.size(); ++i) other_values[i] = kOtherItems[i].default_value;
}

void write_field(std::span<uint8_t> block, size_t index, size_t width, std::string_view text) {
  const auto field = block.subspan(index * width, width);
  std::fill(field.begin(), field.end(), 0);
  // A text of exactly `width` bytes fills the field and leaves no zero after it.
  std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(std::min(text.size(), width)), field.begin());
}

bool append_text(std::span<uint8_t> block, uint16_t& size, std::string_view text,
                 uint16_t& offset) {
  // The first test keeps the unsigned subtraction from wrapping. With 4090 of 4096 bytes used, a
  // text of 5 fits with its terminator and one of 6 does not.
  if (size > block.size() || text.size() + 1 > block.size() - size) return false;
  std::copy(text.begin(), text.end(), block.begin() + size);
  block[size + text.size()] = 0;
  // Taken before `size` advances, so it names the text's first byte.
  offset = size;
  size = static_cast<uint16_t>(size + text.size() + 1);
  return true;
}

}  // namespace zel
