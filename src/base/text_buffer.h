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

}  // namespace zel
