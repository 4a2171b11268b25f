#include "reader/text_file.h"

#include <sys/stat.h>

#include <cstring>

namespace zel {

namespace {

class StdioSource : public ByteSource {
 public:
  explicit StdioSource(std::FILE* f) : f_(f) {}
  ~StdioSource() override { std::fclose(f_); }
  size_t read(char* data, size_t size) override { return std::fread(data, 1, size, f_); }

 private:
  std::FILE* f_;
};

class StringSource : public ByteSource {
 public:
  explicit StringSource(const std::string& s) : s_(s) {}
  size_t read(char* data, size_t size) override {
    size_t n = std::min(size, s_.size() - pos_);
    std::memcpy(data, s_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  const std::string& s_;
  size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> DiskFiles::open(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return nullptr;
  struct stat st;
  if (::fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return std::make_unique<StdioSource>(f);
}

std::unique_ptr<ByteSource> MemoryFiles::open(const std::string& name) {
  auto it = files_.find(name);
  if (it == files_.end()) return nullptr;
  return std::make_unique<StringSource>(it->second);
}

bool TextFile::refill() {
  while (!ended_) {
    size_t n = source_->read(buffer_, sizeof buffer_);
    if (n == 0) {
      ended_ = true;
      break;
    }
    // Text mode: carriage returns vanish, and Ctrl-Z is the end of the file.
    size_t out = 0;
    for (size_t i = 0; i < n; ++i) {
      char c = buffer_[i];
      if (c == '\x1a') {
        ended_ = true;
        break;
      }
      if (c != '\r') buffer_[out++] = c;
    }
    pos_ = 0;
    end_ = out;
    if (out > 0) return true;
  }
  pos_ = end_ = 0;
  return false;
}

bool TextFile::read_physical_line(std::string& line) {
  line.clear();
  bool text_ended = false;  // a zero byte hides the rest of the line
  for (;;) {
    if (pos_ == end_ && !refill()) return false;
    const char* start = buffer_ + pos_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
    const size_t avail = lf ? static_cast<size_t>(lf - start) : end_ - pos_;
    if (!text_ended && line.size() < kLineLimit) {
      size_t take = std::min(avail, kLineLimit - line.size());
      const char* nul = static_cast<const char*>(std::memchr(start, '\0', take));
      if (nul) {
        take = static_cast<size_t>(nul - start);
        text_ended = true;
      }
      line.append(start, take);
    }
    pos_ += avail;
    if (lf) {
      ++pos_;
      return true;
    }
  }
}

}  // namespace zel
