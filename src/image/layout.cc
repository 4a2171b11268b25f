// SPDX-License-Identifier: MIT
#include "image/layout.h"

#include <string>
#include <type_traits>

namespace zel {

namespace {

// The one list of which table holds which block, for const and mutable
// tables alike.
template <typename T>
auto block_data_of(T& t, Block b) {
  using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
  using Word = std::conditional_t<std::is_const_v<T>, const uint16_t, uint16_t>;
  using Data = BasicBlockData<Byte, Word>;
  // The span points into the table's own array, so a write through a mutable block changes the
  // tables. A text block comes back at full capacity; its used length is known only from its size
  // word, and the caller cuts it.
  auto words = [](auto& a) { return Data{{}, std::span<Word>(a)}; };
  // A single word becomes a span of one, so a loop over `words` treats it like an array, and
  // text_sizes can take `words[0]`.
  auto word = [](Word& w) { return Data{{}, std::span<Word>(&w, 1)}; };
  auto bytes = [](auto& a) { return Data{std::span<Byte>(a), {}}; };
  // Each enumerator has its case, and a case fills just one of the two spans. It must be the one
  // that `is_word` in kLayout announces, since serialize_image picks the span by that flag.
  switch (b) {
    case Block::macro_code_size: return word(t.macro_code_size);
    case Block::launch_text_size: return word(t.launch_text_size);
    case Block::menu_text_size: return word(t.menu_text_size);
    case Block::help_text_size: return word(t.help_text_size);
    case Block::color_values: return words(t.color_values);
    case Block::other_values: return words(t.other_values);
    case Block::launch_patterns: return bytes(t.launch_patterns);
    case Block::funckey_labels: return bytes(t.funckey_labels);
    case Block::key_bindings: return words(t.key_bindings);
    case Block::macro_code: return bytes(t.macro_code);
    case Block::macro_entry_offsets: return words(t.macro_entry_offsets);
    case Block::launch_text: return bytes(t.launch_text);
    case Block::launch_command_offsets: return words(t.launch_command_offsets);
    case Block::menu_text: return bytes(t.menu_text);
    case Block::menu_current: return word(t.menu_current);
    case Block::menu_item_count: return word(t.menu_item_count);
    case Block::menu_item_offsets: return words(t.menu_item_offsets);
    case Block::menu_title_offsets: return words(t.menu_title_offsets);
    // These three blocks are the rows of one array, kMenus words each.
    case Block::menu_numbers_1: return words(t.menu_numbers[0]);
    case Block::menu_numbers_2: return words(t.menu_numbers[1]);
    case Block::menu_numbers_3: return words(t.menu_numbers[2]);
    case Block::comment_file_name: return bytes(t.comment_file_name);
    case Block::treedir_text_size: return word(t.treedir_text_size);
    case Block::treedir_offsets: return words(t.treedir_offsets);
    case Block::treedir_text: return bytes(t.treedir_text);
    case Block::help_offsets: return words(t.help_offsets);
    case Block::help_text: return bytes(t.help_text);
  }
  // Reached only with a value that is no enumerator; both spans are then empty.
  return Data{};
}

}  // namespace

BlockData block_data(const Tables& t, Block b) { return block_data_of(t, b); }

MutableBlockData block_data(Tables& t, Block b) { return block_data_of(t, b); }

// Reads the size words from the tables at each call, so the result is a snapshot: text appended
// later makes it stale.
TextSizes text_sizes(const Tables& t) {
  TextSizes sizes;
  for (const auto& [word, member] : kSizeWords) sizes.*member = block_data(t, word).words[0];
  return sizes;
}

}  // namespace zel
