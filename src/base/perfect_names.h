// A constant list of names, looked up by a perfect hash of the length and
// the first, middle and last two bytes: one table read and one compare a
// lookup.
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
        uint32_t& slot = taken_in[slot_of(names[i])];
        if (slot == k) break;
        slot = k;
      }
      if (i == N) {
        for (size_t j = 0; j < N; ++j) slots_[slot_of(names[j])] = static_cast<uint8_t>(j + 1);
        return;
      }
    }
    throw "no multiplier gives each name a slot of its own";
  }

  // The index of `name` in the list, or -1.
  constexpr int find(std::string_view name) const {
    if (name.size() < min_ || name.size() > max_) return -1;
    const int i = slots_[slot_of(name)] - 1;
    if (i < 0) return -1;
    const std::string_view candidate = names_[static_cast<size_t>(i)];
    if (candidate.size() != name.size()) return -1;
    return same_bytes(candidate.data(), name.data(), name.size()) ? i : -1;
  }

 private:
  constexpr size_t slot_of(std::string_view name) const {
    const size_t n = name.size();
    const auto byte = [&](size_t i) { return uint64_t{static_cast<unsigned char>(name[i])}; };
    const uint64_t key = byte(0) | byte(n / 2) << 8 | byte(n - 2) << 16 | byte(n - 1) << 24 | uint64_t{n} << 32;
    return static_cast<size_t>((key * multiplier_) >> (64 - kBits));
  }

  std::array<std::string_view, N> names_;
  std::array<uint8_t, kSlots> slots_{};
  uint64_t multiplier_ = 1;
  size_t min_ = 255, max_ = 0;
};

}  // namespace zel
