// Reads the custom data image of a target file back into working tables,
// checking everything a damaged or foreign file could get wrong. Nothing
// outside the file is ever read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "image/layout.h"
#include "image/tables.h"

namespace zel {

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

// Field `index` of a block of zero-padded fields of `width` bytes, up to its
// first zero.
std::string_view field_at(std::span<const uint8_t> block, size_t index, size_t width);

}  // namespace zel
