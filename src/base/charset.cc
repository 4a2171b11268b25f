// SPDX-License-Identifier: MIT
#include "base/charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace zel {

// Checks bytes as UTF-8 with a hand-written scan and converts UTF-8 to Shift_JIS through iconv.
// The two share no state, so the converter doesn't need its input checked first: iconv itself
// refuses bad bytes. Each converter object owns one iconv descriptor from constructor to
// destructor and reuses it for every text.
bool is_valid_utf8(std::string_view bytes, bool* multibyte) {
  bool wide = false;
  for (size_t i = 0; i < bytes.size();) {
    // Plain ASCII, eight bytes at a time.
    if (i + 8 <= bytes.size()) {
      uint64_t eight;
      std::memcpy(&eight, bytes.data() + i, 8);
      // One high byte among the eight sends the loop to the path below, which steps over one
      // character before eight are tried again.
      if ((eight & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The length a first byte announces, and the least value of that
    // length (no overlong forms, no surrogates, nothing beyond U+10FFFF).
    size_t n;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n > bytes.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      const unsigned char t = static_cast<unsigned char>(bytes[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = cp << 6 | (t & 0x3F);
    }
    // Two-byte forms need no test: a first byte from 0xC2 on gives at least 2 << 6 = 0x80. ED A0
    // 80 comes out as 0xD800 and is refused.
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    wide = true;
    i += n;
  }
  // Written only on success; a caller's flag keeps its old value when the bytes are invalid.
  if (multibyte) *multibyte = wide;
  return true;
}

namespace {
// iconv_open reports failure as -1, not null.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
}

Utf8ToSjis::Utf8ToSjis() : cd_(iconv_open("CP932", "UTF-8")) {}

Utf8ToSjis::~Utf8ToSjis() {
  if (static_cast<iconv_t>(cd_) != kNoConverter) iconv_close(static_cast<iconv_t>(cd_));
}

bool Utf8ToSjis::convert(std::string_view utf8, std::string& sjis) {
  sjis.clear();
  iconv_t cd = static_cast<iconv_t>(cd_);
  if (cd == kNoConverter) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string in(utf8);
  char* src = in.data();
  size_t left = in.size();
  char buf[1024];
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    const size_t r = iconv(cd, &src, &left, &dst, &room);
    // Appended before the result is looked at, so what converted ahead of an error is kept.
    sjis.append(buf, static_cast<size_t>(dst - buf));
    if (r != static_cast<size_t>(-1)) break;
    // On E2BIG only `buf` was full: `src` and `left` have moved on, and the next round continues
    // there.
    if (errno != E2BIG) return false;  // EILSEQ or EINVAL: no character of Shift_JIS
  }
  return true;
}

}  // namespace zel
