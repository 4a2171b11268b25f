// SPDX-License-Identifier: MIT
// The working tables: every block of the custom data image as a fixed array,
// holding its start-up contents until the section compilers fill it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "image/items.h"
#include "image/keys.h"

namespace zel {

inline constexpr int kMacroCodeCapacity = 10240;
inline constexpr int kMacroEntries = 1024;
inline constexpr int kLaunchGroups = 5;
inline constexpr int kLaunchEntries = 120;
inline constexpr int kPatternBytes = 12;
inline constexpr int kLaunchTextCapacity = 4096;
inline constexpr int kCaptionSlots = 60;
inline constexpr int kCaptionBytes = 16;
inline constexpr int kCaptionsPerBank = 15;
inline constexpr int kMenus = 20;
inline constexpr int kMenuItems = 25;
inline constexpr int kMenuTextCapacity = 4096;
inline constexpr int kCommentFileBytes = 13;
inline constexpr int kTreedirEntries = 27;
inline constexpr int kTreedirTextCapacity = 32000;
inline constexpr int kHelpTextCapacity = 10240;

// The comment file name field as a program starts: "dirq.dat" and zeros.
constexpr std::array<uint8_t, kCommentFileBytes> default_comment_file_name() {
  std::array<uint8_t, kCommentFileBytes> field{};
  for (size_t i = 0; i < kDefaultCommentFile.size(); ++i) field[i] = static_cast<uint8_t>(kDefaultCommentFile[i]);
  return field;
}

struct Tables {
  Tables();

  uint16_t macro_code_size = 0;
  uint16_t launch_text_size = 0;
  uint16_t menu_text_size = 1;
  uint16_t help_text_size = 1;
  std::array<uint16_t, kColorItems.size()> color_values;
  std::array<uint16_t, kOtherItems.size()> other_values;
  std::array<uint8_t, kLaunchGroups * kLaunchEntries * kPatternBytes> launch_patterns{};
  std::array<uint8_t, kCaptionSlots * kCaptionBytes> funckey_labels{};
  std::array<uint16_t, kKeySlots> key_bindings{};
  std::array<uint8_t, kMacroCodeCapacity> macro_code{};
  std::array<uint16_t, kMacroEntries> macro_entry_offsets{};
  std::array<uint8_t, kLaunchTextCapacity> launch_text{};
  std::array<uint16_t, kLaunchGroups * kLaunchEntries> launch_command_offsets{};
  std::array<uint8_t, kMenuTextCapacity> menu_text{};
  uint16_t menu_current = 0;
  uint16_t menu_item_count = 0;
  std::array<uint16_t, kMenus * kMenuItems> menu_item_offsets{};
  std::array<uint16_t, kMenus> menu_title_offsets{};
  std::array<std::array<uint16_t, kMenus>, 3> menu_numbers{};
  std::array<uint8_t, kCommentFileBytes> comment_file_name = default_comment_file_name();
  uint16_t treedir_text_size = 1;
  std::array<uint16_t, kTreedirEntries> treedir_offsets{};
  std::array<uint8_t, kTreedirTextCapacity> treedir_text{};
  std::array<uint16_t, kKeySlots> help_offsets{};
  std::array<uint8_t, kHelpTextCapacity> help_text{};
};

// Writes `text` into field `index` of a block of zero-padded fields of
// `width` bytes, padding the rest of the field with zero bytes; the text is
// at most `width` bytes (the caller cuts it).
void write_field(std::span<uint8_t> block, size_t index, size_t width, std::string_view text);

// Appends a text and its terminator to a text block whose used size is
// `size`. Returns false, changing nothing, when it does not fit; otherwise
// stores the text's offset in `offset` and advances `size`.
bool append_text(std::span<uint8_t> block, uint16_t& size, std::string_view text,
                 uint16_t& offset);

}  // namespace zel
