// SPDX-License-Identifier: MIT
// The layout of the target file: the preserved head, the banner and the
// image blocks in their order. Everything that writes or reads an image
// takes its offsets from this one list.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "image/tables.h"

namespace zel {

inline constexpr uint32_t kHeadSize = 463;
inline constexpr uint32_t kVersionMarkOffset = 428;
inline constexpr std::string_view kVersionMark = "zev100";
inline constexpr std::string_view kBanner{"ZEL Custom Data Ver.1.0 \x1a", 25};
inline constexpr uint32_t kImageStart = kHeadSize + kBanner.size();
static_assert(kImageStart == 488);
static_assert(kVersionMarkOffset + kVersionMark.size() <= kHeadSize);

// Whether the first bytes of a file carry the version mark at its place.
constexpr bool has_version_mark(std::string_view bytes) {
  return bytes.size() >= kVersionMarkOffset + kVersionMark.size() &&
         bytes.substr(kVersionMarkOffset, kVersionMark.size()) == kVersionMark;
}

enum class Block : uint8_t {
  macro_code_size,
  launch_text_size,
  menu_text_size,
  help_text_size,
  color_values,
  other_values,
  launch_patterns,
  funckey_labels,
  key_bindings,
  macro_code,
  macro_entry_offsets,
  launch_text,
  launch_command_offsets,
  menu_text,
  menu_current,
  menu_item_count,
  menu_item_offsets,
  menu_title_offsets,
  menu_numbers_1,
  menu_numbers_2,
  menu_numbers_3,
  comment_file_name,
  treedir_text_size,
  treedir_offsets,
  treedir_text,
  help_offsets,
  help_text,
};

inline constexpr int kBlockCount = 27;

// A block: its element width in bytes (2 for words, which are written least
// significant byte first), its element count, and for a text block the size
// word that gives its length in the image (its count is then its capacity).
struct BlockSpec {
  Block id;
  std::string_view name;
  uint8_t width;
  uint32_t count;
  bool is_word;
  std::optional<Block> sized_by;
};

inline constexpr std::array<BlockSpec, kBlockCount> kLayout = {{
    {Block::macro_code_size, "macro_code_size", 2, 1, true, {}},
    {Block::launch_text_size, "launch_text_size", 2, 1, true, {}},
    {Block::menu_text_size, "menu_text_size", 2, 1, true, {}},
    {Block::help_text_size, "help_text_size", 2, 1, true, {}},
    {Block::color_values, "color_values", 2, kColorItems.size(), true, {}},
    {Block::other_values, "other_values", 2, kOtherItems.size(), true, {}},
    {Block::launch_patterns, "launch_patterns", kPatternBytes, kLaunchGroups * kLaunchEntries, false, {}},
    {Block::funckey_labels, "funckey_labels", kCaptionBytes, kCaptionSlots, false, {}},
    {Block::key_bindings, "key_bindings", 2, kKeySlots, true, {}},
    {Block::macro_code, "macro_code", 1, kMacroCodeCapacity, false, Block::macro_code_size},
    {Block::macro_entry_offsets, "macro_entry_offsets", 2, kMacroEntries, true, {}},
    {Block::launch_text, "launch_text", 1, kLaunchTextCapacity, false, Block::launch_text_size},
    {Block::launch_command_offsets, "launch_command_offsets", 2, kLaunchGroups * kLaunchEntries, true, {}},
    {Block::menu_text, "menu_text", 1, kMenuTextCapacity, false, Block::menu_text_size},
    {Block::menu_current, "menu_current", 2, 1, true, {}},
    {Block::menu_item_count, "menu_item_count", 2, 1, true, {}},
    {Block::menu_item_offsets, "menu_item_offsets", 2, kMenus * kMenuItems, true, {}},
    {Block::menu_title_offsets, "menu_title_offsets", 2, kMenus, true, {}},
    {Block::menu_numbers_1, "menu_numbers_1", 2, kMenus, true, {}},
    {Block::menu_numbers_2, "menu_numbers_2", 2, kMenus, true, {}},
    {Block::menu_numbers_3, "menu_numbers_3", 2, kMenus, true, {}},
    {Block::comment_file_name, "comment_file_name", 1, kCommentFileBytes, false, {}},
    {Block::treedir_text_size, "treedir_text_size", 2, 1, true, {}},
    {Block::treedir_offsets, "treedir_offsets", 2, kTreedirEntries, true, {}},
    {Block::treedir_text, "treedir_text", 1, kTreedirTextCapacity, false, Block::treedir_text_size},
    {Block::help_offsets, "help_offsets", 2, kKeySlots, true, {}},
    {Block::help_text, "help_text", 1, kHelpTextCapacity, false, Block::help_text_size},
}};

constexpr bool layout_in_block_order() {
  for (int i = 0; i < kBlockCount; ++i)
    if (static_cast<int>(kLayout[i].id) != i) return false;
  return true;
}
static_assert(layout_in_block_order());

constexpr const BlockSpec& spec(Block b) { return kLayout[static_cast<int>(b)]; }

// The lengths of the five text blocks, each under its size word.
struct TextSizes {
  uint32_t macro_code = 0, launch_text = 0, menu_text = 0, treedir_text = 0, help_text = 0;

  constexpr uint32_t of(Block size_word) const;
  constexpr void set(Block size_word, uint32_t value);
};

// The five size words in the order of the image, each with the member of
// TextSizes that holds its value: the one list of them.
inline constexpr std::array<std::pair<Block, uint32_t TextSizes::*>, 5> kSizeWords = {{
    {Block::macro_code_size, &TextSizes::macro_code},
    {Block::launch_text_size, &TextSizes::launch_text},
    {Block::menu_text_size, &TextSizes::menu_text},
    {Block::help_text_size, &TextSizes::help_text},
    {Block::treedir_text_size, &TextSizes::treedir_text},
}};

constexpr bool is_size_word(Block b) {
  for (const auto& [word, member] : kSizeWords)
    if (word == b) return true;
  return false;
}

constexpr uint32_t TextSizes::of(Block size_word) const {
  for (const auto& [word, member] : kSizeWords)
    if (word == size_word) return this->*member;
  return 0;
}

constexpr void TextSizes::set(Block size_word, uint32_t value) {
  for (const auto& [word, member] : kSizeWords)
    if (word == size_word) this->*member = value;
}

// Bytes a block takes in the image.
constexpr uint32_t block_bytes(const BlockSpec& s, const TextSizes& sizes) {
  return s.sized_by ? sizes.of(*s.sized_by) : s.width * s.count;
}

// Offset of a block from the first byte of the target file.
constexpr uint32_t block_offset(Block b, const TextSizes& sizes = {}) {
  uint32_t offset = kImageStart;
  for (const BlockSpec& s : kLayout) {
    if (s.id == b) return offset;
    offset += block_bytes(s, sizes);
  }
  return offset;
}

// Length of the whole target file.
constexpr uint32_t image_file_size(const TextSizes& sizes) {
  return block_offset(Block::help_text, sizes) + sizes.help_text;
}

static_assert(block_offset(Block::color_values) == 496);
static_assert(block_offset(Block::launch_patterns) == 576);
static_assert(block_offset(Block::funckey_labels) == 7776);
static_assert(block_offset(Block::key_bindings) == 8736);
static_assert(block_offset(Block::macro_code) == 9600);
static_assert(block_offset(Block::launch_text) == 11648);
static_assert(block_offset(Block::menu_text) == 12848);
static_assert(block_offset(Block::menu_current) == 12848);
static_assert(block_offset(Block::comment_file_name) == 14012);
static_assert(block_offset(Block::treedir_text) == 14081);
static_assert(block_offset(Block::help_offsets) == 14081);
static_assert(block_offset(Block::help_text) == 14945);
static_assert(image_file_size({0, 0, 1, 1, 1}) == 14948);

// The longest program file an image can make: every text block full.
inline constexpr uint32_t kLargestImageFile = image_file_size(
    {kMacroCodeCapacity, kLaunchTextCapacity, kMenuTextCapacity, kTreedirTextCapacity, kHelpTextCapacity});

// The contents of a block in the working tables: bytes, or words; to read,
// or (from tables that are not const) to fill.
template <typename Byte, typename Word>
struct BasicBlockData {
  std::span<Byte> bytes;
  std::span<Word> words;
};
using BlockData = BasicBlockData<const uint8_t, const uint16_t>;
using MutableBlockData = BasicBlockData<uint8_t, uint16_t>;
BlockData block_data(const Tables& t, Block b);
MutableBlockData block_data(Tables& t, Block b);

// The text sizes the tables hold now.
TextSizes text_sizes(const Tables& t);

}  // namespace zel
