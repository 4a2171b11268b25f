#include "reader/text_file.h"

#include <sys/stat.h>

#include "reader/lexical.h"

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
    // Text mode: Ctrl-Z is the end of the file, and carriage returns vanish.
    if (const void* z = std::memchr(buffer_, '\x1a', n)) {
      n = static_cast<size_t>(static_cast<const char*>(z) - buffer_);
      ended_ = true;
    }
    size_t out = n;
    if (char* cr = static_cast<char*>(std::memchr(buffer_, '\r', n))) {
      out = static_cast<size_t>(cr - buffer_);
      for (size_t i = out + 1; i < n; ++i)
        if (buffer_[i] != '\r') buffer_[out++] = buffer_[i];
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
    static constexpr ByteSet kLineStops(std::string_view("\n\0", 2));
    const char* start = buffer_ + pos_;
    const std::string_view rest(start, end_ - pos_);
    size_t stop = next_of(rest, 0, kLineStops);
    if (stop < rest.size() && rest[stop] == '\0') {
      // A zero byte ends the text; the line itself ends at the line feed.
      if (!text_ended && line.size() < kLineLimit)
        line.append(start, std::min(stop, kLineLimit - line.size()));
      text_ended = true;
      const char* lf = static_cast<const char*>(std::memchr(start + stop, '\n', rest.size() - stop));
      stop = lf ? static_cast<size_t>(lf - start) : rest.size();
    } else if (!text_ended && line.size() < kLineLimit) {
      line.append(start, std::min(stop, kLineLimit - line.size()));
    }
    const bool lf = stop < rest.size();
    pos_ += stop;
    if (lf) {
      ++pos_;
      return true;
    }
  }
}

}  // namespace zel
