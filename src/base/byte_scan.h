// The byte scan: the first byte of a small set in a text, 16 bytes at a
// time where the processor can compare them at once.
#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zel {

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

// Whether every byte of `text` is below 0x80.
inline bool is_ascii(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16)
    if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i)))) return false;
#endif
  for (; i < n; ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

}  // namespace zel
