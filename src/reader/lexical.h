// The character rules of the configuration language: comments, double
// quotes, backslash escapes that respect Shift_JIS double-byte characters,
// and the split of a line into statements at ':'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zel {

// First byte of a Shift_JIS double-byte character.
constexpr bool is_lead_byte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The few bytes a scan has to stop at; the scan skips every other byte, 16
// at a time where the processor can compare them at once.
struct ByteSet {
  static constexpr size_t kMax = 6;
  constexpr explicit ByteSet(std::string_view bytes) : has{}, list{}, count(bytes.size()) {
    for (size_t i = 0; i < bytes.size() && i < kMax; ++i) {
      has[static_cast<unsigned char>(bytes[i])] = true;
      list[i] = bytes[i];
    }
  }
  constexpr bool operator()(char c) const { return has[static_cast<unsigned char>(c)]; }
  bool has[256];
  char list[kMax];
  size_t count;
};

#if defined(__SSE2__)
// Bit j of the result is set when byte j of the 16 at `p` is in `set`.
inline unsigned hits16(const char* p, const ByteSet& set) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i hit = _mm_cmpeq_epi8(block, _mm_set1_epi8(set.list[0]));
  for (size_t k = 1; k < set.count; ++k)
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(block, _mm_set1_epi8(set.list[k])));
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#endif

// The position of the first byte from `i` on that is in `set`, or the end.
inline size_t next_of(std::string_view text, size_t i, const ByteSet& set) {
  const size_t n = text.size();
#if defined(__SSE2__)
  if (n >= 16) {
    for (; i + 16 <= n; i += 16)
      if (unsigned mask = hits16(text.data() + i, set)) return i + static_cast<size_t>(__builtin_ctz(mask));
    if (i == n) return n;
    // The last bytes: the 16 that end the text, without those already seen.
    const size_t last = n - 16;
    unsigned mask = hits16(text.data() + last, set) >> (i - last);
    return mask ? i + static_cast<size_t>(__builtin_ctz(mask)) : n;
  }
#endif
  if (set.count == 1) {
    while (i < n && text[i] != set.list[0]) ++i;
  } else {
    while (i < n && !set(text[i])) ++i;
  }
  return i;
}

// 0 when the byte at `pos` is a single-byte character, 1 when it is the first
// byte of a double-byte character, 2 when it is the second.
int double_byte_position(std::string_view text, size_t pos);

// True when the first character that is neither a blank nor a tab is '%'.
inline bool is_macro_call(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t') return c == '%';
  return false;
}

// Cuts `line` at its first ':' outside double quotes and moves the text behind
// it into `remainder`; a ';' ends the line with no split. Returns whether it
// was split.
bool split_statement(std::string& line, std::string& remainder);

// Removes the comment, the blanks and tabs outside double quotes, the quotes
// themselves, and the backslash of every escape pair inside quotes.
void clean_statement(std::string& text);

// Removes every double quote and every blank and tab outside quotes.
void remove_blanks_and_quotes(std::string& text);

// Overwrites the first `c` with `replacement` (0 cuts the text there) and
// returns its position; none when `c` does not occur.
std::optional<size_t> replace_first(std::string& text, char c, char replacement);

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
