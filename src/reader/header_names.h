// SPDX-License-Identifier: MIT
// The names of the section headers and the directives, and their lookup
// with letter case folded.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "reader/statement.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Each name with zero bytes behind it up to 16, and for each length the
// bytes that fold a word of that length as the names are written: its first
// byte as it stands, the letter case bit of the others cleared (capitals)
// or set (small letters), and the bytes behind it zero.
using Padded = std::array<uint8_t, 16>;
template <size_t N>
constexpr std::array<Padded, N> padded(const std::array<std::string_view, N>& names) {
  std::array<Padded, N> out{};
  for (size_t i = 0; i < N; ++i)
    for (size_t k = 0; k < names[i].size(); ++k) out[i][k] = static_cast<uint8_t>(names[i][k]);
  return out;
}
struct Fold {
  Padded keep, set;
};
constexpr std::array<Fold, 16> folds(bool capitals) {
  std::array<Fold, 16> out{};
  for (size_t n = 0; n < 16; ++n)
    for (size_t k = 0; k < n; ++k) {
      out[n].keep[k] = k == 0 || !capitals ? 0xFF : 0xDF;
      out[n].set[k] = k == 0 || capitals ? 0 : 0x20;
    }
  return out;
}
inline constexpr std::array<Padded, kSectionNames.size()> kPaddedSections = padded(kSectionNames);
inline constexpr std::array<Padded, kDirectiveNames.size()> kPaddedDirectives = padded(kDirectiveNames);
inline constexpr std::array<Fold, 16> kCapitalFolds = folds(true);
inline constexpr std::array<Fold, 16> kSmallFolds = folds(false);

// The index of the name that `word` is, letter case aside, or -1. `word`
// has 16 readable bytes behind it. A byte matches a letter of a name with
// its case bit cleared (capitals) or set (small letters), which no other
// byte does.
template <size_t N>
int find_ignoring_case(const std::array<Padded, N>& names, const NameIndex& index,
                       const std::array<Fold, 16>& folds, std::string_view word) {
  const size_t n = word.size();
  if (n < 2 || n >= index.size()) return -1;
  const int i = index[n][word[1] & 0x1F] - 1;
  if (i < 0) return -1;
  const Padded& name = names[static_cast<size_t>(i)];
  const Fold& fold = folds[n];
#if defined(__SSE2__)
  const auto load = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
  const __m128i folded = _mm_or_si128(_mm_and_si128(load(word.data()), load(fold.keep.data())), load(fold.set.data()));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(folded, load(name.data()))) == 0xFFFF ? i : -1;
#else
  for (size_t k = 0; k < 16; ++k) {
    const uint8_t byte = k < n ? static_cast<uint8_t>(word[k]) : 0;
    if (((byte & fold.keep[k]) | fold.set[k]) != name[k]) return -1;
  }
  return i;
#endif
}

}  // namespace header_names_detail

// The section `word` names, letter case aside, or -1; `word` has 16
// readable bytes behind it. Only letters match the letters of a name, so a
// word that names one holds nothing else.
inline int section_named(std::string_view word) {
  using namespace header_names_detail;
  return find_ignoring_case(kPaddedSections, kSectionIndex, kCapitalFolds, word);
}

// The directive `word` names, letter case aside, or -1; `word` has 16
// readable bytes behind it.
inline int directive_named(std::string_view word) {
  using namespace header_names_detail;
  return find_ignoring_case(kPaddedDirectives, kDirectiveIndex, kSmallFolds, word);
}

}  // namespace zel
