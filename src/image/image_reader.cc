// SPDX-License-Identifier: MIT
#include "image/image.h"

#include <algorithm>
#include <cstring>

#include "image/macro_commands.h"
#include "image/words.h"

namespace zel {

namespace {

std::string block_name(Block b) { return std::string(spec(b).name); }

// Copies a block's bytes from the image into its table.
void load(const MutableBlockData& target, std::string_view bytes) {
  // A table with words is filled through get_word, two bytes to an entry; any other table is a
  // plain byte copy. Both paths stop at the shorter of source and target, so entries beyond the
  // given bytes keep the value they had.
  if (!target.words.empty()) {
    for (size_t i = 0; i < target.words.size() && 2 * i + 1 < bytes.size(); ++i)
      target.words[i] = get_word(bytes.data() + 2 * i);
  } else {
    std::memcpy(target.bytes.data(), bytes.data(), std::min(bytes.size(), target.bytes.size()));
  }
}

// True when a zero byte follows at or after `offset` within the first `size` bytes. The caller
// must ensure `size` fits the block, which load_blocks does by its capacity check. With size 4 and
// bytes 00 41 42 00, offset 2 passes and offset 4 fails.
bool terminated(std::span<const uint8_t> block, uint16_t size, uint16_t offset) {
  if (offset >= size) return false;
  return std::memchr(block.data() + offset, 0, size - offset) != nullptr;
}

}  // namespace

std::optional<uint16_t> ImageView::word_at(uint32_t offset) const {
  if (offset + 2 > file_.size()) return std::nullopt;
  return get_word(file_.data() + offset);
}

std::optional<TextSizes> ImageView::sizes() const {
  // Each size word stands behind the blocks it does not depend on.
  TextSizes sizes;
  // The running offset is right only while each size word precedes the block it sizes in kLayout:
  // block_bytes uses the sizes gathered so far.
  uint32_t offset = kImageStart;
  for (const BlockSpec& s : kLayout) {
    if (is_size_word(s.id)) {
      const std::optional<uint16_t> w = word_at(offset);
      // One unreadable size word voids the whole result, so block() then reports even the blocks
      // before it as missing.
      if (!w) return std::nullopt;
      sizes.set(s.id, *w);
    }
    offset += block_bytes(s, sizes);
  }
  return sizes;
}

std::optional<std::string_view> ImageView::block(Block b) const {
  auto s = sizes();
  if (!s) return std::nullopt;
  uint64_t offset = block_offset(b, *s);
  uint64_t length = block_bytes(spec(b), *s);
  // Both values are 64 bits wide, so the sum cannot wrap and let a block past the end of the file
  // through.
  if (offset + length > file_.size()) return std::nullopt;
  return file_.substr(offset, length);
}

std::string_view text_at(std::span<const uint8_t> block, uint16_t size, uint16_t offset) {
  if (offset >= size || size > block.size()) return {};
  const char* start = reinterpret_cast<const char*>(block.data()) + offset;
  // A text without a zero byte ends at the block's `size`, so the view never reaches beyond it.
  return std::string_view(start, strnlen(start, size - offset));
}

std::string_view field_at(std::span<const uint8_t> block, size_t index, size_t width) {
  // A field that fills its whole width needs no zero byte; strnlen then stops at `width`.
  if ((index + 1) * width > block.size()) return {};  // no such field: nothing beyond the block is read
  const char* start = reinterpret_cast<const char*>(block.data()) + index * width;
  return std::string_view(start, strnlen(start, width));
}

namespace {

// Each step of the decoder says whether the image passes it, and fills
// `error` when it does not.

bool check_head(std::string_view file, std::string& error) {
  // The length test comes first, so has_version_mark only sees a file that holds a full head.
  if (file.size() < kHeadSize || !has_version_mark(file)) {
    error = "not ZEL's program file: no version mark \"zev100\" at byte 428";
    return false;
  }
  if (file.size() < kImageStart || file.substr(kHeadSize, kBanner.size()) != kBanner) {
    error = "no custom data image: the banner at byte 463 is missing";
    return false;
  }
  return true;
}

// Block by block in their order: each size word comes before the text block
// it sizes, so the first block that does not fit is the one named.
bool load_blocks(std::string_view file, Tables& t, std::string& error) {
  TextSizes sizes;
  uint64_t offset = kImageStart;
  for (const BlockSpec& s : kLayout) {
    uint64_t length = s.width * s.count;
    if (s.sized_by) {
      length = sizes.of(*s.sized_by);
      // For a sized block, `count` is its capacity in bytes. A larger size word is refused here,
      // because load would silently cut the text while later checks trusted the full size.
      if (length > s.count) {
        error = block_name(s.id) + ": " + std::to_string(length) + " bytes, more than its capacity of " +
                std::to_string(s.count);
        return false;
      }
    }
    if (offset + length > file.size()) {
      error = block_name(s.id) + ": the file ends inside this block, at byte " + std::to_string(file.size());
      return false;
    }
    load(block_data(t, s.id), file.substr(offset, length));
    offset += length;
    // Sizes are taken again from the tables after every load, so a size word just read is in force
    // when its text block comes up.
    sizes = text_sizes(t);
  }
  // After the last block, `offset` is the exact length the file must have.
  if (file.size() != offset) {
    error = "help_text: the file goes on " + std::to_string(file.size() - offset) +
            " bytes beyond the end of the image";
    return false;
  }
  return true;
}

// Every offset points at a terminated text inside its block.
bool check_offsets(Block b, std::span<const uint16_t> offsets, std::span<const uint8_t> text, uint16_t size,
                    bool zero_is_none, std::string& error) {
  for (size_t i = 0; i < offsets.size(); ++i) {
    // Where zero means no text, offset 0 is skipped. Otherwise it is a real position, the first
    // text, and is skipped only when the text block is empty.
    if (offsets[i] == 0 && (zero_is_none || size == 0)) continue;
    if (!terminated(text, size, offsets[i])) {
      error = block_name(b) + ": entry " + std::to_string(i) + " points at offset " + std::to_string(offsets[i]) +
              ", outside its text block of " + std::to_string(size) + " bytes";
      return false;
    }
  }
  return true;
}

// The text blocks begin (those that keep offset 0 for no text) and end with
// a zero byte.
bool check_text_blocks(const Tables& t, std::string& error) {
  for (const auto& [b, size] : {std::pair{Block::menu_text, t.menu_text_size},
                                {Block::treedir_text, t.treedir_text_size},
                                {Block::help_text, t.help_text_size}}) {
    // The test for size 0 must come first, since it keeps `size - 1` from indexing outside the
    // block. A single zero byte is the smallest block that passes.
    if (size == 0 || block_data(t, b).bytes[0] != 0 || block_data(t, b).bytes[size - 1] != 0) {
      error = block_name(b) + ": does not begin and end with a zero byte";
      return false;
    }
  }
  // Unlike the three blocks above, this one may be empty and may start with text, as its offset 0
  // is a usable position.
  if (t.launch_text_size > 0 && t.launch_text[t.launch_text_size - 1] != 0) {
    error = "launch_text: does not end with a zero byte";
    return false;
  }
  return true;
}

// macro_code: records up to its last byte, which is zero.
bool read_records(const Tables& t, std::vector<MacroRecord>& records, std::string& error) {
  const uint16_t m = t.macro_code_size;
  // Bytes 00 05 41 42 00 give a label record at offset 0, then a command of code 5 with argument
  // "AB" at offset 1, provided kMacroCommands has an entry 5; `pos` ends at 5. An empty block
  // gives no records.
  for (uint16_t pos = 0; pos < m;) {
    uint8_t code = t.macro_code[pos];
    if (code == 0) {
      records.push_back({pos, 0, {}});
      ++pos;
      continue;
    }
    // The search starts behind the code byte and stays within the used size, so a command in the
    // last byte counts as not terminated.
    const void* end = std::memchr(t.macro_code.data() + pos + 1, 0, m - pos - 1);
    if (!end || code >= kMacroCommands.size()) {
      error = "macro_code: the record at offset " + std::to_string(pos) +
              (end ? " has no command of code " + std::to_string(code) : " is not terminated");
      return false;
    }
    uint16_t stop = static_cast<uint16_t>(static_cast<const uint8_t*>(end) - t.macro_code.data());
    records.push_back(
        {pos, code, std::string(reinterpret_cast<const char*>(t.macro_code.data()) + pos + 1, stop - pos - 1)});
    pos = static_cast<uint16_t>(stop + 1);
  }
  if (m > 0 && t.macro_code[m - 1] != 0) {
    error = "macro_code: does not end with a zero byte";
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<DecodedImage> decode_image(std::string_view file, std::string& error) {
  if (!check_head(file, error)) return nullptr;
  auto image = std::make_unique<DecodedImage>();
  std::memcpy(image->head.data(), file.data(), kHeadSize);
  image->tables = std::make_unique<Tables>();
  const Tables& t = *image->tables;
  // The order matters: load_blocks fills the tables and bounds the sizes that all later steps
  // index with. The chain stops at the first failure, so `error` describes that one and the partly
  // filled image is dropped.
  const bool ok =
      load_blocks(file, *image->tables, error) &&
      check_offsets(Block::help_offsets, t.help_offsets, t.help_text, t.help_text_size, true, error) &&
      check_offsets(Block::menu_title_offsets, t.menu_title_offsets, t.menu_text, t.menu_text_size, true, error) &&
      check_offsets(Block::menu_item_offsets, t.menu_item_offsets, t.menu_text, t.menu_text_size, true, error) &&
      check_offsets(Block::treedir_offsets, t.treedir_offsets, t.treedir_text, t.treedir_text_size, true, error) &&
      check_offsets(Block::launch_command_offsets, t.launch_command_offsets, t.launch_text, t.launch_text_size,
                    false, error) &&
      check_text_blocks(t, error) && read_records(t, image->records, error);
  return ok ? std::move(image) : nullptr;
}

}  // namespace zel
