// The character rules of the configuration language: comments, double
// quotes, backslash escapes that respect Shift_JIS double-byte characters,
// and the split of a line into statements at ':'.
#pragma once

#include <string>
#include <string_view>

#include "base/byte_scan.h"
#include "base/sjis.h"

namespace zel {

// True when the first character that is neither a blank nor a tab is '%'.
inline bool is_macro_call(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t') return c == '%';
  return false;
}

// Cuts `line` at its first ':' outside double quotes and moves the text behind
// it into `remainder`; a ';' ends the line with no split. Returns whether it
// was split.
bool split_statement(std::string& line, std::string& remainder);

// Removes the comment, the blanks and tabs outside double quotes, the quotes
// themselves, and the backslash of every escape pair inside quotes.
void clean_statement(std::string& text);

// Removes every double quote and every blank and tab outside quotes.
void remove_blanks_and_quotes(std::string& text);


}  // namespace zel
