#include "reader/text_file.h"

#include <cerrno>
#include <cstring>

#include "reader/lexical.h"

namespace zel {

bool TextFile::refill() {
  while (!ended_) {
    ssize_t got = source_->read(buffer_, sizeof buffer_);
    if (got <= 0) {
      if (got < 0) error_ = errno ? errno : EIO;
      ended_ = true;
      break;
    }
    size_t n = static_cast<size_t>(got);
    bytes_read_ += n;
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
  bool cut = false;
  bool begun = false;  // a byte of this line was read
  for (;;) {
    if (pos_ == end_ && !refill()) {
      if (begun) unterminated_ = true;
      return false;
    }
    begun = true;
    static constexpr ByteSet kLineStops(std::string_view("\n\0", 2));
    const char* start = buffer_ + pos_;
    const std::string_view rest(start, end_ - pos_);
    size_t stop = next_of(rest, 0, kLineStops);
    // The text of the line so far, up to the limit.
    auto keep = [&](size_t size) {
      if (text_ended) return;
      if (size > kLineLimit - line.size()) cut = true;
      line.append(start, std::min(size, kLineLimit - line.size()));
    };
    if (stop < rest.size() && rest[stop] == '\0') {
      // A zero byte ends the text; the line itself ends at the line feed.
      keep(stop);
      text_ended = true;
      if (zero_byte_line_ == 0) zero_byte_line_ = lines_ + 1;
      const char* lf = static_cast<const char*>(std::memchr(start + stop, '\n', rest.size() - stop));
      stop = lf ? static_cast<size_t>(lf - start) : rest.size();
    } else {
      keep(stop);
    }
    const bool lf = stop < rest.size();
    pos_ += stop;
    if (lf) {
      ++pos_;
      ++lines_;
      if (cut) cut_lines_.push_back(lines_);
      return true;
    }
  }
}

}  // namespace zel
