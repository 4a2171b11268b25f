// SPDX-License-Identifier: MIT
#include "reader/text_file.h"

#include <cerrno>
#include <cstring>

#include "reader/lexical.h"

namespace zel {

InputCharset charset_of_bytes(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom)) return InputCharset::utf8;
  bool multibyte = false;
  const bool valid = is_valid_utf8(bytes.substr(0, bytes.find('\x1A')), &multibyte);
  return valid && multibyte ? InputCharset::utf8 : InputCharset::sjis;
}

bool TextFile::refill() {
  while (!ended_) {
    ssize_t got = source_->read(buffer_, kBufferSize);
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
    // No line ends in the bytes behind the text, for the scans of 16 bytes.
    std::memset(buffer_ + end_, 1, kPadding);
    index_buffer();
    if (out > 0) return true;
  }
  pos_ = end_ = 0;
  index_buffer();
  return false;
}

void TextFile::index_buffer() {
  // The padding behind the text holds 1s: no line feed, zero or high byte.
  const IndexedBytes found = index_of_byte<'\n'>(buffer_, end_, ends_);
  words_ = (end_ + 63) / 64;
  ends_[words_] = 0;
  buffer_high_ = found.high;
  watch_utf8_ = maybe_utf8_ && buffer_high_;
  buffer_zero_ = found.zero;
  update_fast();
}

namespace {

// A UTF-8 line before its conversion is longer in bytes: what Shift_JIS
// writes in one byte (a half-width kana) or two takes up to three in UTF-8.
constexpr size_t kRawLimit = 3 * kLineLimit;

// `text` without the bytes of a character that a cut has split at its end.
std::string_view whole_characters(std::string_view text) {
  size_t end = text.size();
  size_t back = 0;
  while (end > 0 && back < 3 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80) --end, ++back;
  if (end == 0) return text;
  const unsigned char lead = static_cast<unsigned char>(text[end - 1]);
  const size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return size > back + 1 ? text.substr(0, end - 1) : text;
}
}  // namespace

TextFile::TextFile(std::unique_ptr<ByteSource> source, uint64_t& bytes_read, InputCharset charset,
                   bool look_for_utf8)
    : source_(std::move(source)), bytes_read_(bytes_read), charset_(charset), maybe_utf8_(look_for_utf8) {
  if (charset_ == InputCharset::utf8) converter_ = std::make_unique<Utf8ToSjis>();
  ends_[0] = 0;  // nothing read yet
}

TextFile::~TextFile() = default;

bool TextFile::next_line_as_read(std::string_view& line) {
  if (charset_ == InputCharset::sjis) {
    if (!read_raw_line(line, kLineLimit)) return false;
    if (lines_ == 1 && line.starts_with(kUtf8Bom)) bom_ = true;
    update_fast();
    if (maybe_utf8_ && !is_ascii(line)) update_utf8_look(line);
    return true;
  }
  const size_t cuts = cut_lines_.size();
  std::string_view text;
  if (!read_raw_line(text, kRawLimit)) return false;
  if (cut_lines_.size() > cuts) text = whole_characters(text);
  if (lines_ == 1 && text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  if (!converter_->convert(text, converted_)) {
    // What did convert is not the line: nothing of it is acted on (an
    // #include in it would open a name cut short). The line is error 40.
    unconverted_lines_.push_back(lines_);
    if (!looks_sjis_line_ && looks_sjis(text))
      looks_sjis_line_ = lines_;
    converted_.clear();
  }
  if (converted_.size() > kLineLimit) {
    converted_.resize(kLineLimit);
    if (cut_lines_.empty() || cut_lines_.back() != lines_) cut_lines_.push_back(lines_);
  }
  line = padded(converted_);
  return true;
}

void TextFile::update_utf8_look(std::string_view line) {
  // A line of ASCII bytes is valid UTF-8 and holds no character of several
  // bytes: only the others can change the look.
  bool multibyte = false;
  maybe_utf8_ = is_valid_utf8(line, &multibyte);
  watch_utf8_ = maybe_utf8_ && buffer_high_;
  utf8_multibyte_ = utf8_multibyte_ || multibyte;
}

bool TextFile::read_physical_line(std::string& line) {
  std::string_view text;
  if (!next_line(text)) return false;
  line.assign(text);
  return true;
}

bool TextFile::read_raw_line(std::string_view& line, size_t limit) {
  if (!buffer_zero_ && take_buffered_line(line, limit)) return true;
  if (!gather_raw_line(gathered_, limit)) return false;
  line = padded(gathered_);
  return true;
}

bool TextFile::gather_raw_line(std::string& line, size_t limit) {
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
    const char* start = buffer_ + pos_;
    const std::string_view rest(start, end_ - pos_);
    size_t stop = next_of<kLineEnds>(rest, 0);
    // The text of the line so far, up to the limit.
    auto keep = [&](size_t size) {
      if (text_ended) return;
      if (size > limit - line.size()) cut = true;
      line.append(start, std::min(size, limit - line.size()));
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
