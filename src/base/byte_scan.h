// SPDX-License-Identifier: MIT
// The byte scan: the first byte of a small set in a text, 16 bytes at a
// time where the processor can compare them at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zel {

// The few bytes a scan has to stop at; the scan skips every other byte, 16
// at a time where the processor can compare them at once.
struct ByteSet {
  static constexpr size_t kMax = 8;
  constexpr explicit ByteSet(std::string_view bytes) : has{}, list{}, count(bytes.size()) {
    if (bytes.size() > kMax) throw "a ByteSet holds at most kMax bytes";  // a compile error in a constant
    for (size_t i = 0; i < bytes.size(); ++i) {
      has[static_cast<unsigned char>(bytes[i])] = true;
      list[i] = bytes[i];
    }
  }
  constexpr bool operator()(char c) const { return has[static_cast<unsigned char>(c)]; }
  bool has[256];
  char list[kMax];
  size_t count;
};

// The scans take their set as a template argument: a constant, whose
// compares are unrolled.
#if defined(__SSE2__)
// Bit j of the result is set when byte j of the 16 at `p` is in the set.
template <const ByteSet& kSet>
inline unsigned hits_in(__m128i block) {
  static_assert(kSet.count > 0);
  __m128i hit = _mm_cmpeq_epi8(block, _mm_set1_epi8(kSet.list[0]));
  [&]<size_t... k>(std::index_sequence<k...>) {
    ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(block, _mm_set1_epi8(kSet.list[k + 1])))), ...);
  }(std::make_index_sequence<kSet.count - 1>());
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}

template <const ByteSet& kSet>
inline unsigned hits16(const char* p) {
  return hits_in<kSet>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
#endif

// The position of the first byte from `i` on that is in the set, or the end.
template <const ByteSet& kSet>
inline size_t next_of(std::string_view text, size_t i) {
  const size_t n = text.size();
#if defined(__SSE2__)
  if (n >= 16) {
    for (; i + 16 <= n; i += 16)
      if (unsigned mask = hits16<kSet>(text.data() + i)) return i + static_cast<size_t>(__builtin_ctz(mask));
    if (i == n) return n;
    // The last bytes: the 16 that end the text, without those already seen.
    const size_t last = n - 16;
    unsigned mask = hits16<kSet>(text.data() + last) >> (i - last);
    return mask ? i + static_cast<size_t>(__builtin_ctz(mask)) : n;
  }
#endif
  if constexpr (kSet.count == 1) {
    while (i < n && text[i] != kSet.list[0]) ++i;
  } else {
    while (i < n && !kSet(text[i])) ++i;
  }
  return i;
}

// As next_of, over the `n` bytes at `p`, which are followed by at least 16
// readable bytes (of any value): every scan can take 16 bytes.
template <const ByteSet& kSet>
inline size_t next_of_padded(const char* p, size_t i, size_t n) {
#if defined(__SSE2__)
  for (; i < n; i += 16)
    if (unsigned mask = hits16<kSet>(p + i)) return std::min(i + static_cast<size_t>(__builtin_ctz(mask)), n);
  return n;
#else
  return next_of<kSet>(std::string_view(p, n), i);
#endif
}

// The set of the one byte C.
template <char C>
inline constexpr char kByteOf[1] = {C};
template <char C>
inline constexpr ByteSet kSetOf(std::string_view(kByteOf<C>, 1));

// As std::string_view::find for one byte, over a text followed by 16
// readable bytes: the position of the first C from `i` on, or npos.
template <char C>
inline size_t find_padded(std::string_view text, size_t i = 0) {
  const size_t at = next_of_padded<kSetOf<C>>(text.data(), i, text.size());
  return at < text.size() ? at : std::string_view::npos;
}

// The positions of the bytes of a set in a text that is followed by 16
// readable bytes, one after the other, found 64 at a time.
template <const ByteSet& kSet>
class ByteScan {
 public:
  ByteScan(const char* p, size_t n) : p_(p), n_(n) { load(0); }

  // The next position that holds a byte of the set, or the text's size once
  // there is none.
  size_t next() {
    while (bits_ == 0) {
      if (base_ + 64 >= n_) return n_;
      load(base_ + 64);
    }
    const size_t at = base_ + static_cast<size_t>(__builtin_ctzll(bits_));
    bits_ &= bits_ - 1;
    return at < n_ ? at : n_;  // the bytes behind the text may hold anything
  }

 private:
  void load(size_t base) {
    base_ = base;
    bits_ = 0;
#if defined(__SSE2__)
    for (size_t k = 0; k < 64 && base + k < n_; k += 16) bits_ |= uint64_t{hits16<kSet>(p_ + base + k)} << k;
#else
    for (size_t k = 0; k < 64 && base + k < n_; ++k) bits_ |= uint64_t{kSet(p_[base + k])} << k;
#endif
  }

  const char* p_;
  size_t n_;
  size_t base_ = 0;
  uint64_t bits_ = 0;
};

// Copies `n` bytes from `from` to `to`, 16 at a time: up to 15 bytes behind
// each end may be read and written too.
inline void copy_padded(char* to, const char* from, size_t n) {
#if defined(__SSE2__)
  // Mostly a run is short: one move of 16, with no test before it.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
  for (size_t k = 16; k < n; k += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
#else
  std::memcpy(to, from, n);
#endif
}

// The `Word` whose bytes lie at `p`, whatever its alignment.
template <typename Word>
inline Word word_at(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Copies `n` bytes from `from` to `to` (apart) and touches no byte beyond
// either end: up to 16 as two words that may overlap, without a call.
inline void copy_bytes(char* to, const char* from, size_t n) {
  const auto copy = [&](size_t at, auto w) {
    w = word_at<decltype(w)>(from + at);
    std::memcpy(to + at, &w, sizeof w);
  };
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    copy(0, uint64_t{});
    copy(n - 8, uint64_t{});
  } else if (n >= 4) {
    copy(0, uint32_t{});
    copy(n - 4, uint32_t{});
  } else {
    for (size_t k = 0; k < n; ++k) to[k] = from[k];
  }
}

// Whether the `n` bytes at `a` are the `n` bytes at `b`: up to 16 compared
// as two words that may overlap, without a call.
[[gnu::always_inline]] constexpr bool same_bytes(const char* a, const char* b, size_t n) {
  if (!std::is_constant_evaluated()) {
    const auto same = [&](size_t at, auto w) {
      using Word = decltype(w);
      return word_at<Word>(a + at) == word_at<Word>(b + at);
    };
    if (n >= 8 && n <= 16) return same(0, uint64_t{}) && same(n - 8, uint64_t{});
    if (n >= 4 && n < 8) return same(0, uint32_t{}) && same(n - 4, uint32_t{});
    if (n > 16) return std::memcmp(a, b, n) == 0;
  }
  for (size_t k = 0; k < n; ++k)
    if (a[k] != b[k]) return false;
  return true;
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

// What index_of_byte found besides the byte.
struct IndexedBytes {
  bool high = false;  // a byte above 0x7F
  bool zero = false;  // a zero byte
};

// The positions of kByte in the `n` bytes at `p`, as bits of 64-bit words
// (bit j of word k for byte 64 k + j), into the (n + 63) / 64 words at
// `words`. Up to 15 bytes behind the `n` are read, which must be none of
// kByte, zero and above 0x7F.
template <char kByte>
inline IndexedBytes index_of_byte(const char* p, size_t n, uint64_t* words) {
  static_assert(kByte != 0 && static_cast<unsigned char>(kByte) < 0x80);
  IndexedBytes found;
#if defined(__SSE2__)
  const __m128i byte = _mm_set1_epi8(kByte);
  __m128i any = _mm_setzero_si128(), least = _mm_set1_epi8(-1);
  const auto load = [&](size_t at) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    any = _mm_or_si128(any, block);
    least = _mm_min_epu8(least, block);
    return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, byte)))};
  };
  size_t k = 0;
  for (; k + 64 <= n; k += 64) words[k / 64] = load(k) | load(k + 16) << 16 | load(k + 32) << 32 | load(k + 48) << 48;
  if (k < n) {
    uint64_t bits = 0;
    for (size_t j = 0; k + j < n; j += 16) bits |= load(k + j) << j;
    words[k / 64] = bits;
  }
  found.high = _mm_movemask_epi8(any) != 0;
  found.zero = _mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0;
#else
  for (size_t k = 0; k < n; ++k) {
    if (k % 64 == 0) words[k / 64] = 0;
    const unsigned char c = static_cast<unsigned char>(p[k]);
    words[k / 64] |= uint64_t{c == static_cast<unsigned char>(kByte)} << (k % 64);
    found.high = found.high || c >= 0x80;
    found.zero = found.zero || c == 0;
  }
#endif
  return found;
}

}  // namespace zel
