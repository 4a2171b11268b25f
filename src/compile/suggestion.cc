// SPDX-License-Identifier: MIT
#include "compile/suggestion.h"

#include <algorithm>
#include <set>

#include "image/items.h"
#include "image/keys.h"
#include "image/macro_commands.h"
#include "reader/header_names.h"

namespace zel {

namespace {

// Finds the known name closest to a word that was not recognised. suggestion_for picks the list to
// search from the error, nearest_name measures the word against each entry with distance, and the
// entry with the fewest edits wins if it is within a limit that grows with the word's length.
// Comparison is by bytes with only A-Z folded, and no result means nothing was near enough.
char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The edits (insert, drop, change, swap of neighbours) from a to b.
size_t distance(std::string_view a, std::string_view b) {
  // d[i][j] holds the edits from the first i bytes of a to the first j bytes of b.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // A swap of neighbours costs one edit, not two changes: "etner" is 1 away from "enter".
      if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) && folded(a[i - 2]) == folded(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

template <size_t N>
std::vector<std::string> names_of(const std::array<std::string_view, N>& table) {
  std::vector<std::string> names;
  // An empty slot must not become a candidate: it is one edit from a one-byte word, which is
  // within the limit.
  for (std::string_view n : table)
    if (!n.empty()) names.emplace_back(n);
  return names;
}

template <size_t N>
std::vector<std::string> items_of(const std::array<Item, N>& items) {
  std::vector<std::string> names;
  for (const Item& i : items) names.emplace_back(i.name);
  return names;
}


// A key spec with its key's name mended: "^[entr]" as "^[enter]"; a key's
// name alone as the name.
std::optional<std::string> mended_key_spec(std::string_view spec) {
  const size_t open = spec.find_first_of("[(");
  // In "^[entr]" open is 1 and close is 6, so "entr" is looked up and the text around it is kept.
  // Without a complete pair the whole spec is compared as a key name.
  const size_t close = spec.find_first_of("])", open == std::string_view::npos ? 0 : open + 1);
  if (open == std::string_view::npos || close == std::string_view::npos) return nearest_name(spec, names_of(kKeyNames));
  const std::optional<std::string> key = nearest_name(spec.substr(open + 1, close - open - 1), names_of(kKeyNames));
  if (!key) return std::nullopt;
  return std::string(spec.substr(0, open + 1)) + *key + std::string(spec.substr(close));
}

}  // namespace

std::optional<std::string> nearest_name(std::string_view word, const std::vector<std::string>& names) {
  if (word.empty()) return std::nullopt;
  // Words of up to 5 bytes allow 1 edit, 6 allow 2, 9 allow 3.
  const size_t allowed = std::max<size_t>(1, word.size() / 3);
  std::optional<std::string> best;
  size_t best_distance = allowed + 1;
  for (const std::string& name : names) {
    const size_t d = distance(word, name);
    // Distance 0 is the word itself, perhaps in other letter case, and is no suggestion. On a tie
    // the earlier name stays.
    if (d > 0 && d < best_distance) {
      best = name;
      best_distance = d;
    }
  }
  return best;
}

std::optional<std::string> suggestion_for(Error error, std::string_view word, const DefinedNames& defined) {
  switch (error) {
    case Error::unknown_key: return mended_key_spec(word);
    case Error::unknown_command: {
      std::vector<std::string> commands = names_of(kMacroCommands);
      return nearest_name(word, commands);
    }
    case Error::unknown_section: return nearest_name(word, names_of(kSectionNames));
    case Error::unknown_color_item: return nearest_name(word, items_of(kColorItems));
    case Error::unknown_other_item: return nearest_name(word, items_of(kOtherItems));
    case Error::undefined_label:
    case Error::undefined_menu_label:
    case Error::undefined_launch_label:
    // An empty std::function throws when called, so it is tested first.
    case Error::undefined_def: return defined ? nearest_name(word, defined(error)) : std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace zel
