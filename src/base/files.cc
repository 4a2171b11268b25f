// SPDX-License-Identifier: MIT
#include "base/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zel {

namespace {

class StringSource : public ByteSource {
 public:
  // Keeps a reference, not a copy: the string must outlive the source and stay unchanged while it
  // is read.
  explicit StringSource(const std::string& s) : s_(s) {}
  ssize_t read(char* data, size_t size) override {
    // At the end of the string this gives 0, which the caller takes as the end of the file.
    size_t n = std::min(size, s_.size() - pos_);
    std::memcpy(data, s_.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

 private:
  const std::string& s_;
  size_t pos_ = 0;
};

}  // namespace

std::string uri_of_path(std::string_view path) {
  std::string uri = path.starts_with('/') ? "file://" : "";
  // Unsigned, so that byte 0x83 becomes "%83"; a negative char would widen to a longer hex number
  // and not fit the buffer.
  for (const unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      uri += buf;
    }
  }
  return uri;
}

OpenedFile MemoryFiles::open(const std::string& name, const std::string*) {
  OpenedFile opened;
  opened.path = name;
  auto it = files_.find(name);
  if (it == files_.end())
    opened.error = ENOENT;
  else
    opened.bytes = std::make_unique<StringSource>(it->second);
  return opened;
}

KeptBytes::KeptBytes(ByteSource& from) {
  char buf[65536];
  for (;;) {
    const ssize_t n = from.read(buf, sizeof buf);
    if (n < 0) {
      // A failure that left errno at 0 becomes EIO, since read() takes an error_ of 0 as a normal
      // end.
      error_ = errno ? errno : EIO;
      failure_ = from.failure();
      return;
    }
    if (n == 0) return;
    bytes_.append(buf, static_cast<size_t>(n));
  }
}

ssize_t KeptBytes::read(char* data, size_t size) {
  // The kept bytes go out first; after them each read fails again, with errno set anew because
  // other calls may have changed it.
  if (pos_ == bytes_.size() && error_ != 0) {
    errno = error_;
    return -1;
  }
  const size_t n = std::min(size, bytes_.size() - pos_);
  std::memcpy(data, bytes_.data() + pos_, n);
  pos_ += n;
  return static_cast<ssize_t>(n);
}

}  // namespace zel
