// SPDX-License-Identifier: MIT
// The keys ZEL knows: a key's number is its place in kKeyNames, and a key
// slot of the image is key number * 4 + modifier.
#pragma once

#include <array>
#include <string_view>

namespace zel {

inline constexpr int kKeyCount = 108;
inline constexpr int kModifierCount = 4;
inline constexpr int kKeySlots = kKeyCount * kModifierCount;

// The key slot of a key with a modifier.
constexpr int key_slot(int key, int modifier) { return key * kModifierCount + modifier; }

// Rows with an empty name cannot be named by a configuration; the first of
// them, key 64, is what an empty key name binds.
inline constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "esc", "1", "2", "3", "4", "5", "6", "7", "8", "9",                        // 0-9
    "0", "-", "^", "\\", "bs", "tab",                                          // 10-15
    "q", "w", "e", "r", "t", "y", "u", "i", "o", "p",                          // 16-25
    "@", "[", "enter",                                                         // 26-28
    "a", "s", "d", "f", "g", "h", "j", "k", "l",                               // 29-37
    ";", ":", "]",                                                             // 38-40
    "z", "x", "c", "v", "b", "n", "m",                                         // 41-47
    ",", ".", "/", "_",                                                        // 48-51
    "space", "henkan", "p-u", "p-d", "ins", "del", "up", "left", "right",      // 52-60
    "down", "home", "end",                                                     // 61-63
    "", "", "", "", "", "", "", "", "", "", "", "", "",                        // 64-76
    "kanji", "eisu", "hiragana",                                               // 77-79
    "",                                                                        // 80
    "muhenkan", "f11", "f12",                                                  // 81-83
    "", "", "", "", "", "", "", "", "", "", "", "", "", "",                    // 84-97
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10",               // 98-107
};
static_assert(kKeyNames[64].empty() && kKeyNames[77] == "kanji" && kKeyNames[98] == "f1");

// Modifier prefixes, in modifier order; modifier 0 has none and is shown as
// a blank.
inline constexpr std::array<char, kModifierCount> kModifierMarks = {' ', '\\', '^', '@'};

// The order in which the key binding list shows the keys. Only the first
// kListedKeys entries are shown.
inline constexpr int kListedKeys = 97;
inline constexpr std::array<int, kKeyCount> kKeyListOrder = {
    0,  28, 52, 56, 14, 57, 15, 62, 63, 53, 81, 58, 61, 59, 60, 55, 54,           // 0-16
    10, 1,  2,  3,  4,  5,  6,  7,  8,  9,                                        // 17-26
    48, 11, 49, 50, 39, 38, 26, 27, 13, 40, 12, 51,                               // 27-38
    29, 45, 43, 31, 18, 32, 33, 34, 23, 35, 36, 37, 47, 46, 24, 25, 16, 19, 30,   // 39-57
    20, 22, 44, 17, 42, 21, 41,                                                   // 58-64
    69, 73, 79, 64, 80, 65, 78, 74, 75, 76, 70, 71, 72, 66, 67, 68, 77,           // 65-81
    98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 82, 83,                       // 82-93
    84, 85, 86,                                                                   // 94-96
    87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97,                                   // 97-107
};

constexpr bool is_permutation_of_keys() {
  std::array<bool, kKeyCount> seen{};
  for (int k : kKeyListOrder) {
    if (k < 0 || k >= kKeyCount || seen[k]) return false;
    seen[k] = true;
  }
  return true;
}
static_assert(is_permutation_of_keys());

}  // namespace zel
