// SPDX-License-Identifier: MIT
// Texts stored one behind the other in one allocation that doubles as it
// fills, with kPadding zero bytes always behind the last. A text is named
// by its offset, which stays valid as the storage grows; a view of it lasts
// to the next append.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "base/byte_scan.h"

namespace zel {

template <size_t kPadding>
class TextBuffer {
 public:
  explicit TextBuffer(size_t capacity = 0) {
    if (capacity > 0) {
      grow(std::max(capacity, kPadding));
      if constexpr (kPadding > 0) std::memset(data_.get(), 0, kPadding);
    }
  }

  // Appends `text` and returns its offset.
  size_t append(std::string_view text) {
    const size_t at = size_;
    if (text.size() + kPadding > capacity_ - size_) grow(std::max(2 * capacity_, at + text.size() + kPadding));
    copy_bytes(data_.get() + at, text.data(), text.size());
    size_ = at + text.size();
    if constexpr (kPadding > 0) std::memset(data_.get() + size_, 0, kPadding);
    return at;
  }

  const char* data() const { return data_.get(); }
  // Writable: a text may be written over within its size.
  char* data() { return data_.get(); }
  size_t size() const { return size_; }

 private:
  void grow(size_t capacity) {
    // Uninitialised: only what is appended is written (and so resident).
    std::unique_ptr<char[]> data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

// Texts that never move once stored, so that views of them last as long as
// the object: blocks of kBlockBytes filled one behind the other, a text
// that does not fit the last starting a new one (of its own size, if
// larger).
class StableText {
 public:
  static constexpr size_t kBlockBytes = 4096;

  std::string_view append(std::string_view text) {
    const size_t n = text.size();
    if (n > room_) grow(n);
    char* at = next_;
    copy_bytes(at, text.data(), n);
    next_ += n;
    room_ -= n;
    return {at, n};
  }

 private:
  // A new block for a text of `n` bytes; out of line, as it is seldom
  // needed, so that append itself is inlined.
  [[gnu::noinline]] void grow(size_t n) {
    const size_t size = std::max(n, kBlockBytes);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    next_ = blocks_.back().get();
    room_ = size;
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  size_t room_ = 0;
};

}  // namespace zel
