// SPDX-License-Identifier: MIT
// The character rules of the configuration language: comments, double
// quotes, backslash escapes that respect Shift_JIS double-byte characters,
// and the split of a line into statements at ':'.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_scan.h"
#include "base/sjis.h"
#include "reader/statement.h"

namespace zel {

// The longest physical line the reader keeps; the rest of a longer line is
// dropped.
inline constexpr size_t kLineLimit = 256;

// The walks below take a line as a view with at least 16 readable bytes
// behind it, of any value, so that every scan of it can take 16 bytes at
// once: a line in the read buffer, in the #def registry, or in a PaddedLine.

// A line of at most kLineLimit bytes in a buffer with 16 zero bytes behind
// it.
class PaddedLine {
 public:
  static constexpr size_t kPadding = 16;
  void assign(std::string_view text) {
    if (!text.empty()) std::memcpy(bytes_.data(), text.data(), text.size());  // an empty view may be null
    resize(text.size());
  }
  // Ends the line behind the first `n` bytes written to data().
  void resize(size_t n) {
    size_ = n;
    std::memset(bytes_.data() + n, 0, kPadding);
  }
  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }
  size_t size() const { return size_; }
  std::string_view view() const { return {bytes_.data(), size_}; }
  static constexpr size_t capacity() { return kLineLimit; }

 private:
  std::array<char, kLineLimit + kPadding> bytes_{};
  size_t size_ = 0;
};

// The bytes that open a section header or a directive, and with them the
// quote of a reference, whose value may bring either in.
inline constexpr ByteSet kHeaderMarks("*#");
inline constexpr ByteSet kMarksAndReference("*#'");

// Whether a text followed by 16 readable bytes holds a '*' or '#' from
// `from` on.
inline bool holds_header_marks(std::string_view text, size_t from = 0) {
  return next_of_padded<kHeaderMarks>(text.data(), from, text.size()) < text.size();
}

// What the first byte of a line that is neither a blank nor a tab starts:
// a line that holds no statement (a comment, or blanks and tabs only), a
// macro call, a header or directive, or other text.
// (blank marks a blank or tab in the table, which line_start looks past.)
enum class LineStart : uint8_t { nothing, call, mark, text, blank };
inline constexpr std::array<LineStart, 256> kLineStarts = [] {
  std::array<LineStart, 256> starts{};
  starts.fill(LineStart::text);
  starts[' '] = starts['\t'] = LineStart::blank;
  starts[';'] = LineStart::nothing;
  starts['%'] = LineStart::call;
  starts['*'] = starts['#'] = LineStart::mark;
  return starts;
}();
inline LineStart line_start(std::string_view line) {
  if (line.empty()) return LineStart::nothing;
  const LineStart start = kLineStarts[static_cast<unsigned char>(line[0])];
  if (start != LineStart::blank) return start;
  for (char c : line)
    if (c != ' ' && c != '\t') return kLineStarts[static_cast<unsigned char>(c)];
  return LineStart::nothing;
}

// The cleaning rule, which every walk must equal on each statement: removes
// the comment, the blanks and tabs outside double quotes, the quotes
// themselves, and the backslash of every escape pair inside quotes. The
// split rule is the one split_and_clean states; the differential test of the
// line walks holds the walks to both.
void clean_statement(std::string& text);
// The same rule as positions: the index in `text` of each byte the cleaning
// keeps, in order (the columns of a word of a cleaned statement).
std::vector<size_t> kept_bytes(std::string_view text);

// The one emit of every walk: makes `s` of a statement's cleaned text (the
// `size` bytes at `text`), whose key ends at its byte `key` (kNoKey: no
// '=', all of it is the key), and of its text as written. Its arguments are
// plain words: taking views here cost the walks 1 % of the dense files'
// instructions (measured).
inline constexpr size_t kNoKey = ~size_t{0};
[[gnu::always_inline]] inline void make_statement(Statement& s, const char* text, size_t size, const char* raw,
                                                  size_t raw_size, size_t key) {
  s.copy = std::string_view(text, size);
  s.raw = std::string_view(raw, raw_size);
  if (key == kNoKey) {
    s.key = s.copy;
    s.value.reset();
  } else {
    s.key = std::string_view(text, key);
    s.value = std::string_view(text + key + 1, size - key - 1);
  }
}

// The statements of a line, as the section handlers receive them: each
// holds a byte and, but for the last, a ':'.
struct LineStatements {
  std::array<Statement, kLineLimit / 2 + 1> items;
  size_t count = 0;
  const Statement& operator[](size_t i) const { return items[i]; }
  size_t size() const { return count; }
  const Statement* begin() const { return items.data(); }
  const Statement* end() const { return items.data() + count; }
};

// Splits a substituted line into its statements and cleans each (as
// clean_statement does), in one walk over the bytes, into `out`. A
// statement ends at the first ':' outside double quotes, and the line at the
// first ';'; to this split a backslash keeps the byte behind it from opening
// or closing quotes, whatever byte comes before it, but not from splitting
// or ending the line. The cleaned texts lie in `out` one behind the other,
// the raw texts view `line`; statements that clean to nothing are left out.
// Where no byte of a short line is dropped and none is a '#', the cleaned
// texts are the raw ones, which view `line` too. `line` has 16 readable
// bytes behind it.
void split_and_clean(std::string_view line, PaddedLine& out, LineStatements& statements);

// Removes every double quote and every blank and tab outside quotes.
void remove_blanks_and_quotes(std::string& text);

}  // namespace zel
