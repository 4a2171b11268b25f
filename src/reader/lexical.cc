// SPDX-License-Identifier: MIT
#include "reader/lexical.h"

#include <cstring>
#include <utility>

namespace zel {

namespace {

constexpr ByteSet kWalkStops(" \t\"\\:;=");
constexpr ByteSet kCleanStopsOutside(" \t\";\\");
constexpr ByteSet kCleanStopsInside("\"\\");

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

#if defined(__SSE2__)
// The bits of the positions below `to`, which is at most 64.
inline uint64_t bits_below(size_t to) { return to >= 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1; }

// The number of bits set, without a call: the baseline processor has no
// instruction for it, and libgcc's function costs more.
inline size_t count_bits(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<size_t>((x * 0x0101010101010101u) >> 56);
}

inline size_t lowest_bit(uint64_t x) { return static_cast<size_t>(__builtin_ctzll(x)); }

// The bytes of a line of at most 64 bytes that the split and the cleaning
// look at, one bit per position (and bits for the bytes behind the line).
struct ByteMasks {
  uint64_t quotes = 0, blanks = 0, colons = 0, equals = 0, ends = 0, escapes = 0, hashes = 0;
};

[[gnu::always_inline]] inline ByteMasks masks_of(const char* p, size_t n) {
  static constexpr ByteSet kQuote("\""), kBlanks(" \t"), kColon(":"), kEquals("="), kEnd(";"),
      kBackslash("\\"), kHash("#");
  ByteMasks m;
  for (size_t k = 0; k < n; k += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    m.quotes |= uint64_t{hits_in<kQuote>(block)} << k;
    m.blanks |= uint64_t{hits_in<kBlanks>(block)} << k;
    m.colons |= uint64_t{hits_in<kColon>(block)} << k;
    m.equals |= uint64_t{hits_in<kEquals>(block)} << k;
    m.ends |= uint64_t{hits_in<kEnd>(block)} << k;
    m.escapes |= uint64_t{hits_in<kBackslash>(block)} << k;
    m.hashes |= uint64_t{hits_in<kHash>(block)} << k;
  }
  return m;
}

// Copies the runs of bytes of `p` whose bits `keep` holds to `o` from `w`
// on, each 16 bytes at a time; returns the end of the output.
[[gnu::always_inline]] inline size_t copy_runs(char* o, size_t w, const char* p, uint64_t keep) {
  while (keep != 0) {
    // The lowest run of ones: adding its lowest bit carries out of it.
    const size_t from = lowest_bit(keep);
    const uint64_t carried = keep + (keep & (0 - keep));
    const size_t length = (carried != 0 ? lowest_bit(carried) : 64) - from;
    copy_padded(o + w, p + from, length);
    w += length;
    keep &= carried;
  }
  return w;
}

// A line of at most 64 bytes without a backslash, split and cleaned by
// masks of its bytes. Without escapes the split and the cleaning agree on
// every quote, so one quote state serves both: the bytes inside quotes are
// those behind an odd number of them. A line the cleaning drops nothing of
// and that holds no '#' (a directive may read lines of the file, which
// moves what the line views) is not copied: each statement views it. False,
// with nothing made, for any other line.
bool split_by_masks(std::string_view line, PaddedLine& out, LineStatements& statements) {
  const char* p = line.data();
  size_t n = line.size();
  if (n > 64) return false;
  const ByteMasks m = masks_of(p, n);
  uint64_t in_line = bits_below(n);
  if ((m.escapes & in_line) != 0) return false;
  // The line ends at its first ';', inside quotes or not.
  if (const uint64_t end = m.ends & in_line; end != 0) {
    n = lowest_bit(end);
    in_line = bits_below(n);
  }
  const uint64_t quotes = m.quotes & in_line;
  // From each opening quote up to its closing one.
  uint64_t inside = quotes;
  if (quotes != 0)
    for (int shift = 1; shift < 64; shift *= 2) inside ^= inside << shift;
  const uint64_t dropped = quotes | (m.blanks & ~inside & in_line);
  uint64_t splits = m.colons & ~inside & in_line;
  const uint64_t equals = m.equals & in_line;
  const bool view = dropped == 0 && (m.hashes & in_line) == 0;
  char* o = out.data();
  size_t w = 0;  // the output so far
  statements.count = 0;
  uint64_t done = 0;  // the bits of the statements before, and of their ':'
  for (size_t start = 0;;) {
    // The statement's bits: those below its ':' (or the line's end).
    const uint64_t split = splits & (0 - splits);
    const size_t stop = split != 0 ? lowest_bit(split) : n;
    splits ^= split;
    const uint64_t below = split != 0 ? split - 1 : in_line;
    const uint64_t span = below & ~done;
    done = below | split;
    uint64_t keep = span & ~dropped;
    // The key ends at the first '=', which is never dropped: behind the
    // bytes kept before it.
    const uint64_t eq = equals & span;
    const char* text;
    size_t size, key = kNoKey;
    if (view) {
      text = p + start;
      size = stop - start;
      if (eq != 0) key = lowest_bit(eq) - start;
    } else {
      if (eq != 0) key = count_bits(keep & ((eq & (0 - eq)) - 1));
      // The runs of bytes kept, each copied 16 bytes at a time.
      text = o + w;
      const size_t begin = w;
      w = copy_runs(o, w, p, keep);
      size = w - begin;
    }
    if (size > 0)
      make_statement(statements.items[statements.count++], text, size, p + start, stop - start, key);
    if (stop == n) break;
    start = stop + 1;
  }
  if (!view) out.resize(w);
  return true;
}
#endif

}  // namespace

std::vector<size_t> kept_bytes(std::string_view text) {
  SecondBytes second(text.data());
  std::vector<size_t> kept;
  kept.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  bool quoted = false;
  while (i < n) {
    const char c = text[i];
    const ByteSet& stops = quoted ? kCleanStopsInside : kCleanStopsOutside;
    if (!stops(c)) {
      kept.push_back(i++);
      continue;
    }
    if (c == '\\') {
      if (quoted && !second.at(i)) {
        // An escape pair: the byte behind is kept, and is never an escape
        // itself, whatever it is.
        if (++i == n) break;
        kept.push_back(i++);
        if (i < n && text[i] == '\\') kept.push_back(i++);
      } else {
        kept.push_back(i++);  // outside quotes, or a second byte: an ordinary byte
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
  return kept;
}

void clean_statement(std::string& text) {
  std::string cleaned;
  for (const size_t i : kept_bytes(text)) cleaned += text[i];
  text = std::move(cleaned);
}

namespace {

// The byte walk of one statement of split_and_clean from `start`: copies
// what the cleaning keeps to `o + w` (w moves on), and says where the
// statement ends, whether at a split, and where its key ends.
constexpr size_t kNone = ~size_t{0};
struct StatementEnd {
  size_t at;
  bool split;
  size_t key;  // in the statement's output, or kNoKey
};
StatementEnd walk_statement(const char* p, size_t n, size_t start, ByteScan<kWalkStops>& stops, char* o,
                            size_t& w) {
  const size_t text_begin = w;
  size_t equals = kNoKey;  // where the first '=' lies in the statement's output
  // The split and the cleaning each keep their own quote state and their
  // own idea of what a backslash escapes: the position it escapes.
  bool split_quoted = false, clean_quoted = false;
  size_t split_escape = kNone, clean_escape = kNone, behind_pair = kNone;
  SecondBytes second(p + start);
  for (size_t i = start;;) {
    // Other bytes are copied as they are: an escape matters only here.
    const size_t stop = stops.next();
    copy_padded(o + w, p + i, stop - i);
    w += stop - i;
    i = stop;
    if (i == n) return {i, false, equals};
    const char c = p[i++];
    // '=' is to both an ordinary byte, escaped or not; the first is where
    // the key ends. A blank or tab is nothing to the split, escaped or not,
    // and kept inside quotes (where an escape pair keeps it too). Escaped or
    // not, ';' ends the line, and ':' outside the split's quotes ends the
    // statement; inside them it is an ordinary byte.
    if (c == '=') {
      if (equals == kNoKey) equals = w - text_begin;
      o[w++] = c;
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (clean_quoted) o[w++] = c;
      continue;
    }
    if (c == ';') return {i - 1, false, equals};
    if (c == ':') {
      if (!split_quoted) return {i - 1, true, equals};
      o[w++] = c;
      continue;
    }
    // A quote or a backslash: to the split, unless escaped, a quote opens
    // or closes quotes and a backslash escapes the byte behind it.
    if (i - 1 != split_escape) {
      if (c == '"')
        split_quoted = !split_quoted;
      else
        split_escape = i;
    }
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
}

}  // namespace

void split_and_clean(std::string_view line, PaddedLine& out, LineStatements& statements) {
#if defined(__SSE2__)
  if (split_by_masks(line, out, statements)) return;
#endif
  statements.count = 0;
  const char* p = line.data();
  const size_t n = line.size();
  char* o = out.data();
  size_t w = 0;  // the output so far
  ByteScan<kWalkStops> stops(p, n);
  for (size_t start = 0;;) {
    const size_t text_begin = w;
    const StatementEnd end = walk_statement(p, n, start, stops, o, w);
    if (w > text_begin)
      make_statement(statements.items[statements.count++], o + text_begin, w - text_begin, p + start,
                     end.at - start, end.key);
    if (!end.split) break;
    start = end.at + 1;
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
