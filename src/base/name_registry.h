// SPDX-License-Identifier: MIT
// A registry of names in numbered slots, searched in slot order for the first
// equal name (byte for byte). Names are stored whole, whatever their length;
// a lookup of a name longer than kNameLimit bytes reports error 19 and
// searches all the same.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/byte_scan.h"
#include "base/diagnostics.h"
#include "base/text_buffer.h"

namespace zel {

inline constexpr size_t kNameLimit = 20;

class NameRegistry {
 public:
  explicit NameRegistry(int capacity);

  int count() const { return static_cast<int>(slots_.size()); }
  bool full() const { return count() >= capacity_; }
  std::string_view name(int slot) const { return text_of(entries_[slots_[slot]]); }

  // The first slot holding `name`, or -1.
  int find(std::string_view name) const;
  // The same lookup for a name the configuration wrote: a name longer than
  // kNameLimit bytes is reported first.
  int find(std::string_view name, Diagnostics& diag) const {
    if (name.size() > kNameLimit) diag.report(Error::name_too_long, name);
    return find(name);
  }
  // How many slots hold `name`.
  int occurrences(std::string_view name) const;
  // Stores `name` in the next slot and returns it; the caller checks full().
  // `earlier`, when given, becomes how many slots held the name before.
  int add(std::string_view name, int* earlier = nullptr);
  // Replaces the name of a slot in use.
  void set(int slot, std::string_view name);

 private:
  // One distinct name and the slots that hold it. An entry whose name no
  // slot holds any more stays, with count 0, for the name's return.
  struct Entry {
    uint32_t start, size;  // the name in text_
    uint32_t hash;
    int first;  // the lowest slot holding the name
    int count;  // how many slots hold it
  };
  // Names of four bytes and more are taken in words of 8 or 4 bytes, the
  // last one ending at the name's end (it may overlap the one before), each
  // mixed in by a multiply; a byte moves only the bits of a product from its
  // own up, so the high half is folded down and mixed once more (the table
  // takes the low bits).
  static uint32_t hash_of(std::string_view name) {
    const size_t n = name.size();
    const char* p = name.data();
    if (n < 4) {
      uint32_t h = 2166136261u;  // FNV-1a
      for (size_t k = 0; k < n; ++k) h = (h ^ static_cast<unsigned char>(p[k])) * 16777619u;
      return h;
    }
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15u;
    uint64_t h = n * kMix;
    if (n >= 8) {
      for (size_t at = 0; at + 8 < n; at += 8) h = (h ^ word_at<uint64_t>(p + at)) * kMix;
      h = (h ^ word_at<uint64_t>(p + n - 8)) * kMix;
    } else {
      h = (h ^ (uint64_t{word_at<uint32_t>(p)} << 32 | word_at<uint32_t>(p + n - 4))) * kMix;
    }
    h = (h ^ h >> 32) * kMix;
    return static_cast<uint32_t>(h >> 32);
  }
  std::string_view text_of(const Entry& e) const { return {text_.data() + e.start, e.size}; }
  // The place in table_ that holds the entry of `name`, whose hash is `h`,
  // or the free place its search ends at.
  size_t place_of(std::string_view name, uint32_t h) const {
    const size_t mask = table_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      const int e = table_[i] - 1;
      if (e < 0) return i;
      const Entry& entry = entries_[static_cast<size_t>(e)];
      if (entry.hash == h && entry.size == name.size() && same_bytes(text_.data() + entry.start, name.data(), name.size()))
        return i;
    }
  }
  // The entry of `name`, or -1.
  int entry_of(std::string_view name) const { return table_[place_of(name, hash_of(name))] - 1; }
  // The entry of `name`, made when there is none.
  int entry_for(std::string_view name);
  void grow_table();

  int capacity_;
  // Every distinct name, one behind the other (a std::string's append cost
  // more than the rest of an entry's making).
  TextBuffer<0> text_;
  std::vector<Entry> entries_;  // in the order the names first came
  std::vector<int> slots_;      // each slot's entry
  std::vector<int> table_;      // open addressing by hash: entry + 1, or 0
};

}  // namespace zel
