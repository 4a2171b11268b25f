// SPDX-License-Identifier: MIT
// The one little-endian primitive: a 16-bit word of the image is stored
// least significant byte first, whatever the host.
#pragma once

#include <cstdint>
#include <string>

namespace zel {

constexpr uint16_t get_word(const char* p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}

inline void put_word(char* p, uint16_t w) {
  p[0] = static_cast<char>(w & 0xFF);
  p[1] = static_cast<char>(w >> 8);
}

inline void append_word(std::string& out, uint16_t w) {
  char bytes[2];
  put_word(bytes, w);
  out.append(bytes, 2);
}

}  // namespace zel
