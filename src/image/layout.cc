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
  auto words = [](auto& a) { return Data{{}, std::span<Word>(a)}; };
  auto word = [](Word& w) { return Data{{}, std::span<Word>(&w, 1)}; };
  auto bytes = [](auto& a) { return Data{std::span<Byte>(a), {}}; };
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
  return Data{};
}

}  // namespace

BlockData block_data(const Tables& t, Block b) { return block_data_of(t, b); }

MutableBlockData block_data(Tables& t, Block b) { return block_data_of(t, b); }

TextSizes text_sizes(const Tables& t) {
  return {t.macro_code_size, t.launch_text_size, t.menu_text_size, t.treedir_text_size,
          t.help_text_size};
}

std::string serialize_image(std::span<const uint8_t, kHeadSize> head, const Tables& t) {
  const TextSizes sizes = text_sizes(t);
  std::string out;
  out.reserve(image_file_size(sizes));
  out.append(reinterpret_cast<const char*>(head.data()), head.size());
  out.append(kBanner);
  for (const BlockSpec& s : kLayout) {
    BlockData d = block_data(t, s.id);
    if (s.is_word) {
      for (uint16_t w : d.words) {
        out += static_cast<char>(w & 0xFF);
        out += static_cast<char>(w >> 8);
      }
    } else {
      // A text block carries only its used part; the compilers keep every
      // size within its block.
      size_t n = std::min<size_t>(block_bytes(s, sizes), d.bytes.size());
      out.append(reinterpret_cast<const char*>(d.bytes.data()), n);
    }
  }
  return out;
}

std::optional<uint16_t> ImageView::word_at(uint32_t offset) const {
  if (offset + 2 > file_.size()) return std::nullopt;
  return static_cast<uint16_t>(static_cast<uint8_t>(file_[offset]) |
                               static_cast<uint8_t>(file_[offset + 1]) << 8);
}

std::optional<TextSizes> ImageView::sizes() const {
  TextSizes s;
  auto m = word_at(block_offset(Block::macro_code_size));
  auto l = word_at(block_offset(Block::launch_text_size));
  auto n = word_at(block_offset(Block::menu_text_size));
  auto h = word_at(block_offset(Block::help_text_size));
  if (!m || !l || !n || !h) return std::nullopt;
  s.macro_code = *m;
  s.launch_text = *l;
  s.menu_text = *n;
  s.help_text = *h;
  // treedir_text_size stands behind the variable blocks it does not depend on.
  auto t = word_at(block_offset(Block::treedir_text_size, s));
  if (!t) return std::nullopt;
  s.treedir_text = *t;
  return s;
}

std::optional<std::string_view> ImageView::block(Block b) const {
  auto s = sizes();
  if (!s) return std::nullopt;
  uint64_t offset = block_offset(b, *s);
  uint64_t length = block_bytes(spec(b), *s);
  if (offset + length > file_.size()) return std::nullopt;
  return file_.substr(offset, length);
}

uint16_t ImageView::word(Block b, uint32_t i) const {
  auto bytes = block(b);
  if (!bytes || (i + 1) * 2 > bytes->size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>((*bytes)[i * 2]) |
                               static_cast<uint8_t>((*bytes)[i * 2 + 1]) << 8);
}

}  // namespace zel
