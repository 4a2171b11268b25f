// SPDX-License-Identifier: MIT
// Shift_JIS byte classes and the letter-case folding of names: the rules of
// bytes that every layer shares.
#pragma once

#include <string_view>

namespace zel {

// First byte of a Shift_JIS double-byte character.
constexpr bool is_lead_byte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Second byte of a Shift_JIS double-byte character.
constexpr bool is_trail_byte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Whether `text` is Shift_JIS that holds a double-byte character: every
// byte below 0x80 or a half-width kana (0xA1 to 0xDF), or a lead byte with
// its second byte.
inline bool looks_sjis(std::string_view text) {
  bool double_byte = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
    if (!is_lead_byte(c) || i + 1 == text.size() || !is_trail_byte(static_cast<unsigned char>(text[i + 1])))
      return false;
    double_byte = true;
    ++i;
  }
  return double_byte;
}

// Compares two names, treating a-z and A-Z as equal.
inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 0x20);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 0x20);
    if (x != y) return false;
  }
  return true;
}

}  // namespace zel
