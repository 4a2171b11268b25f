// The character rules of the configuration language: comments, double
// quotes, backslash escapes that respect Shift_JIS double-byte characters,
// and the split of a line into statements at ':'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_scan.h"
#include "base/sjis.h"

namespace zel {

// True when the first character that is neither a blank nor a tab is '%'.
inline bool is_macro_call(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t') return c == '%';
  return false;
}

// Removes the comment, the blanks and tabs outside double quotes, the quotes
// themselves, and the backslash of every escape pair inside quotes.
void clean_statement(std::string& text);

// A statement of a line: where it lies in the line, and where its cleaned
// text lies in the output of split_and_clean.
struct LineStatement {
  uint32_t raw_begin, raw_end, text_begin, text_end;
};

// Splits a substituted line into its statements and cleans each (as
// clean_statement does), in one walk over the bytes. A statement ends at
// the first ':' outside double quotes, and the line at the first ';'; to
// this split a backslash keeps the byte behind it from opening or closing
// quotes, whatever byte comes before it, but not from splitting or ending
// the line. The cleaned texts go to `out`, which has room for line.size()
// bytes, one behind the other; statements that clean to nothing are left
// out.
void split_and_clean(std::string_view line, char* out, std::vector<LineStatement>& statements);

// Removes every double quote and every blank and tab outside quotes.
void remove_blanks_and_quotes(std::string& text);


}  // namespace zel
