#include "reader/lexical.h"

#include <cstring>

namespace zel {

namespace {

constexpr ByteSet kSplitStops("\"\\:;");
constexpr ByteSet kCleanStopsOutside(" \t\";\\");
constexpr ByteSet kCleanStopsInside("\"\\");
constexpr ByteSet kBackslash("\\");

}  // namespace

bool split_statement(std::string& line, std::string& remainder) {
  bool quoted = false;
  for (size_t i = next_of(line, 0, kSplitStops); i < line.size(); i = next_of(line, i + 1, kSplitStops)) {
    char c = line[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (c == '\\') {
      // The character behind a backslash never flips the quote state, but
      // still splits or ends the line.
      if (++i == line.size()) return false;
      c = line[i];
    }
    if (c == ':' && !quoted) {
      remainder.assign(line, i + 1);
      line.resize(i);
      return true;
    }
    if (c == ';') {
      line.resize(i);
      return false;
    }
  }
  return false;
}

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
