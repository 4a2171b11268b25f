// SPDX-License-Identifier: MIT
#include "image/image.h"

#include <algorithm>

#include "image/words.h"

namespace zel {

std::string serialize_image(std::span<const uint8_t, kHeadSize> head, const Tables& t) {
  const TextSizes sizes = text_sizes(t);
  std::string out;
  out.reserve(image_file_size(sizes));
  out.append(reinterpret_cast<const char*>(head.data()), head.size());
  out.append(kBanner);
  for (const BlockSpec& s : kLayout) {
    BlockData d = block_data(t, s.id);
    if (s.is_word) {
      for (uint16_t w : d.words) append_word(out, w);
    } else {
      // A text block carries only its used part; the compilers keep every
      // size within its block.
      size_t n = std::min<size_t>(block_bytes(s, sizes), d.bytes.size());
      out.append(reinterpret_cast<const char*>(d.bytes.data()), n);
    }
  }
  return out;
}

}  // namespace zel
