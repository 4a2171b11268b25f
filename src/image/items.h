// SPDX-License-Identifier: MIT
// The colour and other items: their names, in the order of their words in
// the image, and the values the image carries when a configuration sets none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zel {

struct Item {
  std::string_view name;
  uint16_t default_value;
};

inline constexpr std::array<Item, 28> kColorItems = {{
    {"frame", 5},     {"item", 6},     {"cont", 7},      {"rdonly", 5},    {"arch", 7},
    {"hidden", 4},    {"direc", 6},    {"label", 2},     {"system", 3},    {"normal", 7},
    {"cursor", 32},   {"nocomment", 1}, {"window", 5},   {"winitem", 7},   {"message", 6},
    {"menucsr", 38},  {"menuwin", 5},  {"sysmes", 6},    {"funckey", 37},  {"editline", 39},
    {"treewin", 5},   {"treeitem", 4}, {"treecsr", 38},  {"treedir", 6},   {"helpwin", 5},
    {"helpitem", 6},  {"helpmes", 7},  {"cmtdir", 3},
}};

inline constexpr std::array<Item, 12> kOtherItems = {{
    {"dirmode", 2},  {"wdsp", 25},      {"initcopy", 0}, {"funcmode", 0},
    {"cmtcopy", 1},  {"cmtfile", 0},    {"initsort", 0}, {"shifthelp", 0},
    {"ctrlhelp", 0}, {"grphhelp", 0},   {"confcmt", 1},  {"cmtprd", 0},
}};

// The names of a list of items, in its order.
template <size_t N>
constexpr std::array<std::string_view, N> item_names(const std::array<Item, N>& items) {
  std::array<std::string_view, N> names;
  for (size_t i = 0; i < N; ++i) names[i] = items[i].name;
  return names;
}

// The other item whose value is also the comment file name.
inline constexpr int kCmtfileItem = 5;
static_assert(kOtherItems[kCmtfileItem].name == "cmtfile");

inline constexpr std::string_view kDefaultCommentFile = "dirq.dat";

}  // namespace zel
