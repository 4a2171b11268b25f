#include "reader/lexical.h"

#include <cstring>

namespace zel {

namespace {

constexpr ByteSet kWalkStops(" \t\"\\:;=");
constexpr ByteSet kCleanStopsOutside(" \t\";\\");
constexpr ByteSet kCleanStopsInside("\"\\");
constexpr ByteSet kBackslash("\\");

// Whether a byte of a text is the second byte of a double-byte character,
// found by walking its characters from the start; the positions asked must
// not go back.
class SecondBytes {
 public:
  explicit SecondBytes(const char* text) : text_(text) {}
  bool at(size_t pos) {
    for (;;) {
      const size_t len = is_lead_byte(static_cast<unsigned char>(text_[walk_])) ? 2 : 1;
      if (walk_ + len > pos) return walk_ < pos;
      walk_ += len;
    }
  }

 private:
  const char* text_;
  size_t walk_ = 0;  // a character boundary at or before every position asked
};

// A line of at most 64 bytes with none of the bytes that the cleaning drops
// or stops at, and no '#' (a directive may read lines of the file, which
// moves what the line views): each of its statements is its text as
// written, viewed where it lies. False, with nothing made, for any other.
bool split_plain(std::string_view line, LineStatements& statements) {
#if defined(__SSE2__)
  static constexpr ByteSet kNotPlain(" \t\"\\;#");
  static constexpr ByteSet kSplits(":=");
  const char* p = line.data();
  const size_t n = line.size();
  if (n > 64) return false;
  uint64_t odd = 0, splits = 0;
  for (size_t k = 0; k < n; k += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    odd |= uint64_t{hits_in<kNotPlain>(block)} << k;
    splits |= uint64_t{hits_in<kSplits>(block)} << k;
  }
  const uint64_t in_line = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
  if ((odd & in_line) != 0) return false;
  splits &= in_line;
  statements.count = 0;
  size_t start = 0, equals = 0;  // equals: the first '=' of the statement, or its start
  for (;;) {
    const size_t stop = splits != 0 ? static_cast<size_t>(__builtin_ctzll(splits)) : n;
    splits &= splits - 1;
    if (stop < n && p[stop] == '=') {
      if (equals == start) equals = stop + 1;
      continue;
    }
    if (stop > start) {
      Statement& s = statements.items[statements.count++];
      s.copy = s.raw = std::string_view(p + start, stop - start);
      if (equals == start) {
        s.key = s.copy;
        s.value.reset();
      } else {
        s.key = std::string_view(p + start, equals - 1 - start);
        s.value = std::string_view(p + equals, stop - equals);
      }
    }
    if (stop == n) return true;
    start = equals = stop + 1;
  }
#else
  (void)line;
  (void)statements;
  return false;
#endif
}

}  // namespace

void clean_statement(std::string& text) {
  // The escape test needs to know whether a backslash is the second byte of
  // a double-byte character; it is asked of the text as it was, kept aside
  // only when the text holds a backslash at all.
  std::string original;
  if (next_of<kBackslash>(text, 0) < text.size()) original = text;
  SecondBytes second(original.data());

  char* p = text.data();
  const size_t n = text.size();
  // Up to the first byte that matters the text stays as it is.
  size_t i = next_of<kCleanStopsOutside>(text, 0);
  size_t out = i;
  bool quoted = false;
  while (i < n) {
    const char c = p[i];
    const ByteSet& stops = quoted ? kCleanStopsInside : kCleanStopsOutside;
    if (!stops(c)) {
      p[out++] = c;
      ++i;
      continue;
    }
    if (c == '\\') {
      if (quoted && !second.at(i)) {
        // An escape pair: the byte behind is copied, and is never an escape
        // itself, whatever it is.
        if (++i == n) break;
        p[out++] = p[i++];
        if (i < n && p[i] == '\\') p[out++] = p[i++];
      } else {
        p[out++] = c;  // outside quotes, or a second byte: an ordinary byte
        ++i;
      }
    } else if (c == '"') {
      quoted = !quoted;
      ++i;
    } else if (c == ';') {
      break;  // only stops the scan outside quotes
    } else {
      ++i;  // a blank or tab outside quotes
    }
  }
  text.resize(out);
}

void split_and_clean(std::string_view line, PaddedLine& out, LineStatements& statements) {
  if (split_plain(line, statements)) return;
  statements.count = 0;
  const char* p = line.data();
  const size_t n = line.size();
  char* o = out.data();
  size_t start = 0;  // the statement's first byte
  size_t w = 0;      // the output so far
  ByteScan<kWalkStops> stops(p, n);
  for (;;) {
    const size_t text_begin = w;
    constexpr size_t kNone = ~size_t{0};
    size_t equals = kNone;  // the first '=' in the output
    // The split and the cleaning each keep their own quote state and their
    // own idea of what a backslash escapes: the position it escapes.
    bool split_quoted = false, clean_quoted = false;
    size_t split_escape = kNone, clean_escape = kNone, behind_pair = kNone;
    SecondBytes second(p + start);
    size_t i = start;
    bool split = false;
    for (;;) {
      // Any other byte is copied as it is, also when escaped: an escape only
      // matters to the bytes stopped at.
      const size_t stop = stops.next();
      copy_padded(o + w, p + i, stop - i);
      w += stop - i;
      i = stop;
      if (i == n) break;
      const char c = p[i];
      if (c == '=') {
        // To both an ordinary byte, escaped or not; the first is where the
        // key ends.
        if (equals == kNone) equals = w;
        o[w++] = c;
        ++i;
        continue;
      }
      if (c == ' ' || c == '\t') {
        // Nothing to the split, escaped or not; kept inside quotes (where an
        // escape pair keeps it too), else dropped.
        if (clean_quoted) o[w++] = c;
        ++i;
        continue;
      }
      // Escaped or not, ';' ends the line, and ':' outside the split's
      // quotes ends the statement; inside them it is an ordinary byte.
      if (c == ';') break;
      if (c == ':') {
        if (!split_quoted) {
          split = true;
          break;
        }
        o[w++] = c;
        ++i;
        continue;
      }
      // A quote or a backslash: to the split, unless escaped, a quote opens
      // or closes quotes and a backslash escapes the byte behind it.
      if (i != split_escape) {
        if (c == '"')
          split_quoted = !split_quoted;
        else
          split_escape = i + 1;
      }
      ++i;
      if (i - 1 == clean_escape) {
        // An escape pair: the byte behind the backslash is copied, and is
        // never an escape itself.
        o[w++] = c;
      } else if (c == '\\' && i - 1 == behind_pair) {
        o[w++] = c;  // a backslash right behind the pair is copied too
      } else if (c == '"') {
        clean_quoted = !clean_quoted;
      } else if (clean_quoted && !second.at(i - 1 - start)) {
        clean_escape = i, behind_pair = i + 1;
      } else {
        o[w++] = c;  // outside quotes, or a second byte: an ordinary byte
      }
    }
    if (w > text_begin) {
      Statement& s = statements.items[statements.count++];
      const std::string_view copy(o + text_begin, w - text_begin);
      s.copy = copy;
      s.raw = std::string_view(p + start, i - start);
      if (equals == kNone) {
        s.key = copy;
        s.value.reset();
      } else {
        s.key = std::string_view(o + text_begin, equals - text_begin);
        s.value = std::string_view(o + equals + 1, w - equals - 1);
      }
    }
    if (!split) break;
    start = i + 1;
  }
  out.resize(w);
}

void remove_blanks_and_quotes(std::string& text) {
  size_t out = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && (c == ' ' || c == '\t')) continue;
    text[out++] = c;
  }
  text.resize(out);
}

}  // namespace zel
