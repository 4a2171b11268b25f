// SPDX-License-Identifier: MIT
// UTF-8 beside Shift_JIS: the check of UTF-8 bytes and the conversion of
// UTF-8 text to Shift_JIS (iconv's code page 932, where 0x5C is a
// backslash).
#pragma once

#include <string>
#include <string_view>

namespace zel {

// Whether `bytes` are valid UTF-8; `multibyte` (when given) tells whether
// they hold a character of more than one byte.
bool is_valid_utf8(std::string_view bytes, bool* multibyte = nullptr);

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

class Utf8ToSjis {
 public:
  Utf8ToSjis();
  ~Utf8ToSjis();
  Utf8ToSjis(const Utf8ToSjis&) = delete;
  Utf8ToSjis& operator=(const Utf8ToSjis&) = delete;

  // Converts `utf8` into `sjis`; false when its bytes are no UTF-8 or hold a
  // character that Shift_JIS lacks (`sjis` then holds what did convert).
  bool convert(std::string_view utf8, std::string& sjis);

 private:
  void* cd_;
};

}  // namespace zel
