// The names of the section headers and the directives, and their lookup
// with letter case folded.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/byte_scan.h"
#include "reader/statement.h"

namespace zel {

inline constexpr std::array<std::string_view, kSectionCount> kSectionNames = {
    "*COLOR", "*OTHER", "*MACRO", "*EXECNAME", "*MENU", "*FUNCKEY", "*TREEDIR"};
enum class Directive { include, def, string, if_, else_, endif };
inline constexpr std::array<std::string_view, 6> kDirectiveNames = {
    "#include", "#def", "#string", "#if", "#else", "#endif"};

// Each list's names are shorter than 16 bytes, letters of one case
// (capitals or small letters) behind their first byte, and no two have the
// same length and the same letter behind the first byte: the lookup finds
// the one name to compare in a table by these two, and folds only the
// word, by its bit of letter case.
template <size_t N>
constexpr bool looked_up_by_length_and_letter(const std::array<std::string_view, N>& names, bool capitals) {
  for (size_t i = 0; i < N; ++i) {
    if (names[i].size() < 2 || names[i].size() >= 16) return false;
    for (char c : names[i].substr(1))
      if (capitals ? !(c >= 'A' && c <= 'Z') : !(c >= 'a' && c <= 'z')) return false;
    for (size_t j = i + 1; j < N; ++j)
      if (names[i].size() == names[j].size() && names[i][1] == names[j][1]) return false;
  }
  return true;
}
static_assert(looked_up_by_length_and_letter(kSectionNames, true));
static_assert(looked_up_by_length_and_letter(kDirectiveNames, false));

namespace header_names_detail {

// The names of a list by their length and the letter behind their first
// byte (its five low bits, the same in both cases): the name's index + 1, or
// 0.
using NameIndex = std::array<std::array<int8_t, 32>, 16>;
template <size_t N>
constexpr NameIndex index_by_length_and_letter(const std::array<std::string_view, N>& names) {
  NameIndex index{};
  for (size_t i = 0; i < N; ++i) index[names[i].size()][names[i][1] & 0x1F] = static_cast<int8_t>(i + 1);
  return index;
}
inline constexpr NameIndex kSectionIndex = index_by_length_and_letter(kSectionNames);
inline constexpr NameIndex kDirectiveIndex = index_by_length_and_letter(kDirectiveNames);

// The index of the name that `word` is, letter case aside, or -1. The names
// behind their first byte are capitals (kCapitals) or small letters, which
// a byte of the word matches with its case bit cleared or set.
template <bool kCapitals, size_t N>
int find_ignoring_case(const std::array<std::string_view, N>& names, const NameIndex& index,
                       std::string_view word) {
  if (word.size() < 2 || word.size() >= index.size()) return -1;
  const int i = index[word.size()][word[1] & 0x1F] - 1;
  if (i < 0) return -1;
  const std::string_view name = names[static_cast<size_t>(i)];
  if (word[0] != name[0]) return -1;
  constexpr uint8_t kCaseBit = 0x20;
  return same_bytes(word.data() + 1, name.data() + 1, word.size() - 1, kCapitals ? kCaseBit : 0,
                    kCapitals ? 0 : kCaseBit)
             ? i
             : -1;
}

}  // namespace header_names_detail

// The section `word` names, letter case aside, or -1. Only letters match
// the letters of a name, so a word that names one holds nothing else.
inline int section_named(std::string_view word) {
  using namespace header_names_detail;
  return find_ignoring_case<true>(kSectionNames, kSectionIndex, word);
}

// The directive `word` names, letter case aside, or -1.
inline int directive_named(std::string_view word) {
  using namespace header_names_detail;
  return find_ignoring_case<false>(kDirectiveNames, kDirectiveIndex, word);
}

}  // namespace zel
