#include "reader/lexical.h"

#include <cstring>

namespace zel {

namespace {

constexpr ByteSet kWalkStops(" \t\"\\:;");
constexpr ByteSet kCleanStopsOutside(" \t\";\\");
constexpr ByteSet kCleanStopsInside("\"\\");
constexpr ByteSet kBackslash("\\");

}  // namespace

void clean_statement(std::string& text) {
  // The escape test needs to know whether a backslash is the second byte of
  // a double-byte character; it is asked of the text as it was, kept aside
  // only when the text holds a backslash at all.
  std::string original;
  if (next_of(text, 0, kBackslash) < text.size()) original = text;
  size_t walk = 0;  // a character boundary at or before every position asked
  auto is_second_byte = [&](size_t pos) {
    for (;;) {
      size_t len = is_lead_byte(static_cast<unsigned char>(original[walk])) ? 2 : 1;
      if (walk + len > pos) return walk < pos;
      walk += len;
    }
  };

  char* p = text.data();
  const size_t n = text.size();
  // Up to the first byte that matters the text stays as it is.
  size_t i = next_of(text, 0, kCleanStopsOutside);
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
      if (quoted && !is_second_byte(i)) {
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

void split_and_clean(std::string_view line, char* out, std::vector<LineStatement>& statements) {
  statements.clear();
  const char* p = line.data();
  const size_t n = line.size();
  size_t start = 0;  // the statement's first byte
  size_t w = 0;      // the output so far
  for (;;) {
    const size_t text_begin = w;
    // The split and the cleaning each keep their own quote state and their
    // own idea of what a backslash escapes.
    bool split_quoted = false, split_escaped = false;
    bool clean_quoted = false;
    enum { kPlain, kEscaped, kBehindPair } clean = kPlain;
    size_t walk = start;  // a character boundary at or before every position asked
    auto is_second_byte = [&](size_t pos) {
      for (;;) {
        const size_t len = is_lead_byte(static_cast<unsigned char>(p[walk])) ? 2 : 1;
        if (walk + len > pos) return walk < pos;
        walk += len;
      }
    };
    size_t i = start;
    bool split = false;
    while (i < n) {
      if (!split_escaped && clean == kPlain) {
        // Bytes that neither of them stops at are copied as they are.
        const size_t stop = next_of(line, i, kWalkStops);
        std::memcpy(out + w, p + i, stop - i);
        w += stop - i;
        i = stop;
        if (i == n) break;
      }
      const char c = p[i];
      bool ends = false;
      if (split_escaped)
        split_escaped = false, ends = (c == ':' && !split_quoted) || c == ';';
      else if (c == '"')
        split_quoted = !split_quoted;
      else if (c == '\\')
        split_escaped = true;
      else
        ends = (c == ':' && !split_quoted) || c == ';';
      if (ends) {
        split = c == ':';
        break;  // a pending escape of the cleaning escapes nothing
      }
      ++i;
      if (clean == kEscaped) {
        // An escape pair: the byte behind the backslash is copied, and is
        // never an escape itself.
        out[w++] = c;
        clean = kBehindPair;
        continue;
      }
      if (clean == kBehindPair) {
        clean = kPlain;
        if (c == '\\') {
          out[w++] = c;  // a backslash right behind the pair is copied too
          continue;
        }
      }
      if (c == '"') {
        clean_quoted = !clean_quoted;
      } else if (c == '\\') {
        if (clean_quoted && !is_second_byte(i - 1))
          clean = kEscaped;
        else
          out[w++] = c;  // outside quotes, or a second byte: an ordinary byte
      } else if (clean_quoted || (c != ' ' && c != '\t')) {
        out[w++] = c;
      }
    }
    if (w > text_begin)
      statements.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(i),
                            static_cast<uint32_t>(text_begin), static_cast<uint32_t>(w)});
    if (!split) return;
    start = i + 1;
  }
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
