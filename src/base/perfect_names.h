// SPDX-License-Identifier: MIT
// A constant list of names, looked up by a perfect hash of the length and
// the first and last eight bytes: one table read and one compare a lookup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/byte_scan.h"

namespace zel {

template <size_t N>
class PerfectNames {
 public:
  // At least twelve times as many slots as names: a multiplier is then
  // found in a few dozen tries, well within what a compiler evaluates.
  static constexpr size_t kBits = [] {
    size_t bits = 6;
    while ((size_t{1} << bits) < 12 * N) ++bits;
    return bits;
  }();
  static constexpr size_t kSlots = size_t{1} << kBits;
  static_assert(N < 255);

  // Finds a multiplier that gives every name a slot of its own; a list that
  // none below the limit does is a compile error in a constant.
  constexpr explicit PerfectNames(const std::array<std::string_view, N>& names) : names_(names) {
    for (size_t i = 0; i < N; ++i) {
      if (names[i].size() < 2 || names[i].size() > 255) throw "names of 2 to 255 bytes";
      if (names[i].size() < min_) min_ = names[i].size();
      if (names[i].size() > max_) max_ = names[i].size();
    }
    std::array<uint32_t, kSlots> taken_in{};  // the try that took each slot
    for (uint32_t k = 1; k < 100'000; ++k) {
      multiplier_ = (k * 0x9E3779B97F4A7C15u) | 1;  // odd multiples of the golden ratio's share of 2^64
      size_t i = 0;
      for (; i < N; ++i) {
        uint32_t& slot = taken_in[slot_of(key_of(names[i]))];
        if (slot == k) break;
        slot = k;
      }
      if (i == N) {
        for (size_t j = 0; j < N; ++j) {
          slots_[slot_of(key_of(names[j]))] = static_cast<uint8_t>(j + 1);
          words_[j] = {first_of(names[j]), last_of(names[j]), names[j].size()};
        }
        return;
      }
    }
    throw "no multiplier gives each name a slot of its own";
  }

  // The index of `name` in the list, or -1.
  constexpr int find(std::string_view name) const {
    if (name.size() < min_ || name.size() > max_) return -1;
    const int i = slots_[slot_of(key_of(name))] - 1;
    if (i < 0) return -1;
    const std::string_view candidate = names_[static_cast<size_t>(i)];
    if (candidate.size() != name.size()) return -1;
    return same_bytes(candidate.data(), name.data(), name.size()) ? i : -1;
  }
  // The same for a name with 8 readable bytes behind its start (of any
  // value), as a statement's key has: its bytes are read eight at a time,
  // and compared so with the name's.
  int find_padded(std::string_view name) const {
    const size_t n = name.size();
    if (n < min_ || n > max_) return -1;
    const uint64_t first = word_at<uint64_t>(name.data()) & kFirstBytes[n < 8 ? n : 8];
    const uint64_t last = n > 8 ? word_at<uint64_t>(name.data() + n - 8) : 0;
    const int i = slots_[slot_of(mixed(first, last, n))] - 1;
    if (i < 0) return -1;
    const Words& w = words_[static_cast<size_t>(i)];
    if (w.first != first || w.size != n || w.last != last) return -1;
    // The first and last eight bytes are all of a name of up to 16.
    return n <= 16 || same_bytes(names_[static_cast<size_t>(i)].data(), name.data(), n) ? i : -1;
  }

 private:
  // The key of a name: its first eight bytes (fewer zero-extended), the
  // last eight of a longer one, and its length.
  static constexpr uint64_t mixed(uint64_t first, uint64_t last, size_t n) {
    return first ^ (last * 0x9E3779B97F4A7C15u) ^ (uint64_t{n} << 59);
  }
  static constexpr uint64_t bytes_at(std::string_view name, size_t at, size_t count) {
    uint64_t w = 0;
    for (size_t k = 0; k < count; ++k) w |= uint64_t{static_cast<unsigned char>(name[at + k])} << (8 * k);
    return w;
  }
  static constexpr uint64_t first_of(std::string_view name) { return bytes_at(name, 0, name.size() < 8 ? name.size() : 8); }
  static constexpr uint64_t last_of(std::string_view name) { return name.size() > 8 ? bytes_at(name, name.size() - 8, 8) : 0; }
  static constexpr uint64_t key_of(std::string_view name) { return mixed(first_of(name), last_of(name), name.size()); }
  static constexpr std::array<uint64_t, 9> kFirstBytes = [] {
    std::array<uint64_t, 9> masks{};
    for (size_t n = 1; n <= 8; ++n) masks[n] = ~uint64_t{0} >> (64 - 8 * n);
    return masks;
  }();
  constexpr size_t slot_of(uint64_t key) const { return static_cast<size_t>((key * multiplier_) >> (64 - kBits)); }

  // Each name's first and last eight bytes and its size, as find_padded
  // reads them.
  struct Words {
    uint64_t first = 0, last = 0;
    size_t size = 0;
  };
  std::array<Words, N> words_{};
  std::array<std::string_view, N> names_;
  std::array<uint8_t, kSlots> slots_{};
  uint64_t multiplier_ = 1;
  size_t min_ = 255, max_ = 0;
};

}  // namespace zel
