// SPDX-License-Identifier: MIT
// Writing a whole buffer through a write(2)-like call.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <string_view>

namespace zel {

// Writes all of `data` through `write(const char*, size_t)`, which returns
// what write(2) does, trying again after EINTR. False, with errno set, when
// a write fails or writes nothing (then ENOSPC).
template <typename Write>
bool write_all(std::string_view data, Write write) {
  while (!data.empty()) {
    const ssize_t n = write(data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace zel
