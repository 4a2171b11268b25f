// SPDX-License-Identifier: MIT
// Text-mode reading of a configuration file's bytes: every carriage return
// is dropped, the first Ctrl-Z ends the file, and lines are cut at the
// reader's limit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/charset.h"
#include "base/files.h"
#include "reader/lexical.h"

namespace zel {

// The encoding of a configuration file: Shift_JIS, the language's own, or
// UTF-8, which each line is converted from.
// How configuration files are read: as Shift_JIS, as UTF-8, or each file as
// its bytes say (automatic: see charset_of_bytes).
enum class InputCharset { sjis, utf8, automatic };

// The charset a file of these bytes is read as under automatic: UTF-8 for a
// byte order mark, or for valid UTF-8 that holds a character of more than
// one byte (the test of the W-utf8-input warning), up to a Ctrl-Z that ends
// the text; else Shift_JIS.
InputCharset charset_of_bytes(std::string_view bytes);

// The bytes that end the text of a line.
inline constexpr ByteSet kLineEnds(std::string_view("\n\0", 2));

class TextFile {
 public:
  // Adds every byte read from `source` to `bytes_read`. Whether a Shift_JIS
  // file looks like UTF-8 is only found out with `look_for_utf8`.
  TextFile(std::unique_ptr<ByteSource> source, uint64_t& bytes_read, InputCharset charset = InputCharset::sjis,
           bool look_for_utf8 = true);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Reads one physical line into `line`: up to kLineLimit characters, the rest
  // up to the line feed dropped; a zero byte ends the text. Returns false at
  // the end of input; the characters read since the last line feed are then
  // dropped, so a last line without a line feed is never delivered. A UTF-8
  // file's line is converted to Shift_JIS first (a byte order mark at its
  // start dropped), and the limit applies to the converted line.
  // `line` views the file's read buffer or the object's own storage, has 16
  // readable bytes behind it, and stays valid up to the next read.
  bool next_line(std::string_view& line) {
    // Mostly the line lies whole in the buffer and is delivered as it is
    // read: a Shift_JIS line behind the first (which may start with a byte
    // order mark), within the limit, without a zero byte.
    if (fast_ && take_buffered_line(line, kLineLimit)) {
      if (watch_utf8_ && !is_ascii(line)) update_utf8_look(line);
      return true;
    }
    return next_line_as_read(line);
  }
  // The same, copied into `line`.
  bool read_physical_line(std::string& line);

  // The errno of a failed read, which ended the file early; 0 when it ended
  // as files do.
  int error() const { return error_; }
  // The source's own words for a read that failed, if any.
  std::string failure() const { return source_->failure(); }

  // What the reading dropped, for warnings: the numbers of the lines cut at
  // kLineLimit, the first line that holds a zero byte (0: none), and whether
  // bytes behind the last line feed were dropped.
  const std::vector<int32_t>& cut_lines() const { return cut_lines_; }
  int32_t zero_byte_line() const { return zero_byte_line_; }
  bool unterminated() const { return unterminated_; }
  int32_t lines() const { return lines_; }  // delivered so far
  // Counts `n` bytes that came from elsewhere (a replayed #def body) as read.
  void count_bytes(size_t n) { bytes_read_ += n; }
  // The lines of a UTF-8 file that did not convert (each is delivered empty).
  const std::vector<int32_t>& unconverted_lines() const { return unconverted_lines_; }
  // Read as UTF-8: the first line that did not convert and is Shift_JIS
  // with a double-byte character; 0 for none.
  int32_t looks_sjis_line() const { return looks_sjis_line_; }
  // For a Shift_JIS file: whether it starts with a UTF-8 byte order mark,
  // or its lines are valid UTF-8 and hold a character of several bytes.
  bool looks_utf8() const { return bom_ || (maybe_utf8_ && utf8_multibyte_); }
  // How the file is read: Shift_JIS or UTF-8.
  InputCharset charset() const { return charset_; }

 private:
  // next_line for every line: the reading that tells of what it drops.
  bool next_line_as_read(std::string_view& line);
  bool refill();
  bool read_raw_line(std::string_view& line, size_t limit);
  // The next line where it lies whole in the buffer, within `limit`, taken
  // from a buffer that holds no zero byte. False (nothing taken) for any
  // other line.
  bool take_buffered_line(std::string_view& line, size_t limit) {
    // The line's end is the first bit of the index from pos_ on.
    size_t w = pos_ / 64;
    uint64_t bits = ends_[w] & (~uint64_t{0} << (pos_ % 64));
    while (bits == 0) {
      if (++w >= words_) return false;
      bits = ends_[w];
    }
    const size_t stop = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
    if (stop - pos_ > limit) return false;
    line = std::string_view(buffer_ + pos_, stop - pos_);
    pos_ = stop + 1;
    ++lines_;
    return true;
  }
  // Makes the index of the line ends in the buffer.
  void index_buffer();
  void update_fast() { fast_ = charset_ == InputCharset::sjis && lines_ > 0 && !buffer_zero_; }
  // The look for UTF-8 of a Shift_JIS line that holds a byte above 0x7F.
  void update_utf8_look(std::string_view line);
  // The slow way of read_raw_line: a line that runs past the buffer, is cut
  // or holds a zero byte, gathered in `line`.
  bool gather_raw_line(std::string& line, size_t limit);
  // `text` followed by 16 readable bytes, as every line is delivered.
  static std::string_view padded(std::string& text) {
    const size_t size = text.size();
    text.append(kPadding, '\0');
    return {text.data(), size};
  }

  std::unique_ptr<ByteSource> source_;
  uint64_t& bytes_read_;
  int error_ = 0;
  static constexpr size_t kBufferSize = 16384, kPadding = PaddedLine::kPadding, kWords = kBufferSize / 64;
  static_assert(kBufferSize % 64 == 0);
  char buffer_[kBufferSize + kPadding];
  size_t pos_ = 0, end_ = 0;
  // Bit j of word k is set when buffer_[64 k + j] is a line feed, for the
  // bytes up to end_; the word behind them is 0.
  uint64_t ends_[kWords + 1];
  size_t words_ = 0;
  bool buffer_high_ = false;  // a byte of the buffer is above 0x7F
  bool watch_utf8_ = false;   // and the file may still look like UTF-8
  bool buffer_zero_ = false;  // a byte of the buffer is zero
  // The lines of the buffer can be taken as they lie: a Shift_JIS file past
  // its first line (which may start with a byte order mark), and a buffer
  // without a zero byte.
  bool fast_ = false;
  bool ended_ = false;
  int32_t lines_ = 0;  // delivered so far
  std::vector<int32_t> cut_lines_;
  int32_t zero_byte_line_ = 0;
  bool unterminated_ = false;
  InputCharset charset_;
  std::unique_ptr<Utf8ToSjis> converter_;  // for a UTF-8 file
  std::string gathered_;                   // a line gathered across reads
  std::string converted_;                  // a UTF-8 file's line, converted
  std::vector<int32_t> unconverted_lines_;
  int32_t looks_sjis_line_ = 0;
  bool bom_ = false;
  bool maybe_utf8_, utf8_multibyte_ = false;
};

}  // namespace zel
