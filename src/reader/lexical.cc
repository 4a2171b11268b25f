#include "reader/lexical.h"

namespace zel {

int double_byte_position(std::string_view text, size_t pos) {
  size_t i = 0;
  while (i < text.size()) {
    if (is_lead_byte(static_cast<unsigned char>(text[i]))) {
      if (pos == i) return 1;
      if (pos == i + 1) return 2;
      i += 2;
    } else {
      if (pos == i) return 0;
      i += 1;
    }
  }
  return 0;
}

bool is_macro_call(std::string_view text) {
  size_t i = text.find_first_not_of(" \t");
  return i != std::string_view::npos && text[i] == '%';
}

bool split_statement(std::string& line, std::string& remainder) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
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
  const size_t n = text.size();
  // Walks the characters alongside the scan, which only moves forward, to
  // tell whether a byte is the second byte of a double-byte character. It is
  // asked at every position, so it never reads a byte the cleaned text has
  // already overwritten (the output never runs ahead of the scan).
  size_t walk = 0;
  auto is_second_byte = [&](size_t pos) {
    for (;;) {
      size_t len = is_lead_byte(static_cast<unsigned char>(text[walk])) ? 2 : 1;
      if (walk + len > pos) return walk < pos;
      walk += len;
    }
  };

  size_t out = 0;
  bool quoted = false;
  size_t i = 0;
  bool escape_allowed = true;
  while (i < n) {
    char c = text[i];
    const bool second_byte = is_second_byte(i);
    if (escape_allowed && c == '\\' && quoted && !second_byte) {
      if (++i == n) break;
      text[out++] = text[i++];
      escape_allowed = false;  // the next character is never an escape itself
      continue;
    }
    escape_allowed = true;
    if (!quoted && (c == ' ' || c == '\t')) {
      ++i;
      continue;
    }
    if (c == ';' && !quoted) break;
    if (c == '"') {
      quoted = !quoted;
      ++i;
      continue;
    }
    text[out++] = c;
    ++i;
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

std::optional<size_t> replace_first(std::string& text, char c, char replacement) {
  size_t i = text.find(c);
  if (i == std::string::npos) return std::nullopt;
  if (replacement == '\0')
    text.resize(i);
  else
    text[i] = replacement;
  return i;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 0x20);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 0x20);
    if (x != y) return false;
  }
  return true;
}

}  // namespace zel
