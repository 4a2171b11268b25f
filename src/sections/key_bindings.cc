// SPDX-License-Identifier: MIT
#include "sections/key_bindings.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "image/keys.h"

namespace zel {

namespace {

// The key names looked up by a word of their bytes, letters folded to small
// ones (as the names are written), in an open-addressed table: no name is
// longer than a word, and the names take a third of the table's places.
constexpr size_t kWordBytes = 8, kPlaces = 256;
constexpr uint64_t folded_word(std::string_view name) {
  uint64_t w = 0;
  for (size_t k = 0; k < name.size(); ++k) {
    unsigned char c = static_cast<unsigned char>(name[k]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c | 0x20);
    w |= uint64_t{c} << (8 * k);
  }
  return w;
}
constexpr size_t place_of(uint64_t word, size_t size) {
  return static_cast<size_t>(((word ^ size) * 0x9E3779B97F4A7C15u) >> 56);
}
struct KeyIndex {
  std::array<uint8_t, kPlaces> places{};  // key + 1, or 0
  std::array<uint64_t, kKeyCount> words{};  // each key's name, folded
  int empty_name = -1;  // the first key without a name
};
constexpr KeyIndex kKeyIndex = [] {
  KeyIndex index;
  for (int k = 0; k < kKeyCount; ++k) {
    const std::string_view name = kKeyNames[static_cast<size_t>(k)];
    if (name.empty()) {
      if (index.empty_name < 0) index.empty_name = k;
      continue;
    }
    if (name.size() > kWordBytes) throw "a key name of more than a word";
    const uint64_t word = index.words[static_cast<size_t>(k)] = folded_word(name);
    // Of two names equal but for letter case, the first takes the earlier
    // place of their search, and is the one found.
    size_t i = place_of(word, name.size());
    while (index.places[i] != 0) i = (i + 1) % kPlaces;
    index.places[i] = static_cast<uint8_t>(k + 1);
  }
  return index;
}();

}  // namespace

int find_key(std::string_view name) {
  if (name.empty()) return kKeyIndex.empty_name;
  if (name.size() > kWordBytes) return -1;
  const uint64_t word = folded_word(name);
  for (size_t i = place_of(word, name.size());; i = (i + 1) % kPlaces) {
    const int k = kKeyIndex.places[i] - 1;
    if (k < 0) return -1;
    if (kKeyIndex.words[static_cast<size_t>(k)] == word && kKeyNames[static_cast<size_t>(k)].size() == name.size())
      return k;
  }
}

void bind_keys(Sections& s, std::string_view value, uint16_t label_index) {
  size_t percent = value.find('%');
  std::string_view list = value.substr(0, percent);
  std::optional<std::string_view> help;
  if (percent != std::string_view::npos) help = value.substr(percent + 1);

  size_t p = 0;
  while (p < list.size()) {
    if (list[p] == ',') ++p;
    const size_t spec = p;  // the key spec, its modifier included
    int modifier = 0;
    if (p < list.size()) {
      if (list[p] == '\\') modifier = 1;
      else if (list[p] == '^') modifier = 2;
      else if (list[p] == '@') modifier = 3;
      if (modifier) ++p;
    }
    // The opening character is not examined; the key spec closes at the first
    // ']' or ')' from it on.
    size_t close = list.find_first_of("])", p);
    if (close == std::string_view::npos) {
      // "^c", "c", "[f1": no key.
      if (spec < list.size()) s.diag.warn(Warning::key_syntax, list.substr(spec));
      return;
    }
    const size_t after = std::min(list.find(',', close + 1), list.size());
    // A spec opened otherwise, or with more behind its close, binds as if
    // it were well formed. The ']' key has no other spelling than "]]" or
    // ")]" at the list's end (a spec closed at its first byte names the rest
    // of the list): that is no fault.
    const bool close_key = close == p && p + 2 == list.size() && list[p + 1] == ']';
    if (!close_key && (close == p || (list[p] != '[' && list[p] != '(') || after > close + 1))
      s.diag.warn(Warning::key_syntax, list.substr(spec, after - spec));
    std::string_view name = close == p ? list.substr(p + 1) : list.substr(p + 1, close - p - 1);

    int key = find_key(name);
    if (key < 0) {
      s.diag.report(Error::unknown_key, name);
    } else {
      int slot = key_slot(key, modifier);
      if (s.tables.key_bindings[slot] != 0) s.diag.report(Error::duplicate_key, name);
      // A slot bound to start holds 0, as an unbound one does: a binding
      // over it is no duplicate to the image, but is warned of.
      if (s.bound_to_start.test(static_cast<size_t>(slot))) s.diag.warn(Warning::start_rebound, name);
      if (label_index == 0 && s.diag.wants(Warning::start_rebound)) s.bound_to_start.set(static_cast<size_t>(slot));
      s.tables.key_bindings[slot] = label_index;
      s.labels.macro_uses.named(label_index);
      if (help && list[close] == ']') {
        uint16_t offset;
        if (append_text(s.tables.help_text, s.tables.help_text_size, *help, offset))
          s.tables.help_offsets[slot] = offset;
        else
          s.diag.report(Error::help_text_full);
      }
    }
    p = list.find(',', close + 1);
    if (p == std::string_view::npos) return;
  }
}

}  // namespace zel
