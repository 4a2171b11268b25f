// SPDX-License-Identifier: MIT
// The image's writer and its readers side by side, on the one layout:
// serialize_image writes the whole target file from the working tables;
// ImageView reads blocks of a file by its own size words; decode_image reads
// a file back into working tables, checking everything a damaged or foreign
// file could get wrong (nothing outside the file is ever read).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/layout.h"
#include "image/tables.h"

namespace zel {

// The whole target file: the head, the banner and every block.
std::string serialize_image(std::span<const uint8_t, kHeadSize> head, const Tables& t);

// Read access to the blocks of an image in a target file's bytes. Sizes come
// from the image's own size words; a block that does not lie wholly inside
// the bytes is reported as missing.
class ImageView {
 public:
  explicit ImageView(std::string_view file) : file_(file) {}

  std::optional<TextSizes> sizes() const;
  // The bytes of a block, or none when the file does not hold all of it.
  std::optional<std::string_view> block(Block b) const;

 private:
  std::optional<uint16_t> word_at(uint32_t offset) const;
  std::string_view file_;
};

// One record of macro_code: a label record (code 0), or a command with its
// argument text.
struct MacroRecord {
  uint16_t offset;
  uint8_t code;
  std::string argument;
};

struct DecodedImage {
  std::array<uint8_t, kHeadSize> head{};
  std::unique_ptr<Tables> tables;
  std::vector<MacroRecord> records;  // macro_code, record by record
};

// Decodes the file's bytes. On damage returns null and sets `error` to a
// message that names the block.
std::unique_ptr<DecodedImage> decode_image(std::string_view file, std::string& error);

// The zero-terminated text at `offset` of a text block of `size` bytes.
std::string_view text_at(std::span<const uint8_t> block, uint16_t size, uint16_t offset);

// Calls `f(offset, text)` for every zero-terminated text of a text block of
// `size` bytes, in the order they are stored, from offset `first` on.
template <typename F>
void for_each_text(std::span<const uint8_t> block, uint16_t size, uint16_t first, F f) {
  for (uint32_t o = first; o < size;) {
    const std::string_view text = text_at(block, size, static_cast<uint16_t>(o));
    f(static_cast<uint16_t>(o), text);
    o += static_cast<uint32_t>(text.size()) + 1;
  }
}

// Field `index` of a block of zero-padded fields of `width` bytes, up to its
// first zero; empty for a field the block does not hold.
std::string_view field_at(std::span<const uint8_t> block, size_t index, size_t width);

}  // namespace zel
