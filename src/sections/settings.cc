// SPDX-License-Identifier: MIT
#include "sections/settings.h"

#include <algorithm>

#include "base/byte_scan.h"
#include "base/decimal.h"
#include "base/perfect_names.h"
#include "image/items.h"

namespace zel {

namespace {

constexpr PerfectNames kColorNames(item_names(kColorItems));
constexpr PerfectNames kOtherNames(item_names(kOtherItems));
static_assert(kColorNames.find("frame") == 0 && kColorNames.find("cmtdir") == 27 && kColorNames.find("fram") < 0);

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The value as written: behind the first '=' of the raw statement, blanks
// around it aside.
std::string_view raw_value(const Statement& st) {
  if (!st.value) return {};
  const std::string_view raw = st.raw;
  size_t begin = find_padded<'='>(raw) + 1, end = raw.size();
  while (begin < end && is_blank(raw[begin])) ++begin;
  while (end > begin && is_blank(raw[end - 1])) --end;
  return raw.substr(begin, end - begin);
}

// Whether the statement as written is its cleaned text with blanks in
// front (as in an indented body) and behind (as before a comment), for a
// cleaned value of digits and '+' alone: those in front are always dropped,
// and a blank behind that lay in quotes would be the value's last byte. As
// the cleaning only drops bytes and never a '=', the value as written is
// then the cleaned value.
bool written_as_cleaned(const Statement& st) {
  const std::string_view raw = st.raw;
  const size_t dropped = raw.size() - st.copy.size();
  size_t front = 0;
  while (front < dropped && is_blank(raw[front])) ++front;
  for (size_t k = raw.size() - (dropped - front); k < raw.size(); ++k)
    if (!is_blank(raw[k])) return false;
  return true;
}

// The value of a number statement, a sum of terms joined by '+' where kSum
// (it wraps at 16 bits). A statement written as it is cleaned, with digits
// and '+' alone, and a value as written that reads plainly are read in one
// walk; another is warned of and read term by term.
template <bool kSum>
uint16_t read_number(Sections& s, const Statement& st) {
  const std::string_view value = st.value.value_or("");
  if (st.value && written_as_cleaned(st))
    if (const std::optional<uint16_t> tight = read_tight_number(value, kSum)) return *tight;
  const std::string_view written = raw_value(st);
  if (const std::optional<uint16_t> plain = plain_number(written, kSum)) return *plain;
  s.diag.warn(Warning::number, written);
  uint16_t total = read_decimal(value);
  if constexpr (kSum)
    for (size_t k = 0; k < value.size(); ++k)
      if (value[k] == '+') total = static_cast<uint16_t>(total + read_decimal(value.substr(k + 1)));
  return total;
}

}  // namespace

void compile_colour_statement(Sections& s, const Statement& st) {
  const int i = kColorNames.find_padded(st.key);
  if (i < 0) {
    s.diag.report(Error::unknown_color_item, st.key);
    return;
  }
  s.tables.color_values[i] = read_number<true>(s, st);
}

void compile_other_statement(Sections& s, const Statement& st) {
  const int i = kOtherNames.find_padded(st.key);
  if (i < 0) {
    s.diag.report(Error::unknown_other_item, st.key);
    return;
  }
  if (i != kCmtfileItem) {
    s.tables.other_values[i] = read_number<false>(s, st);
    return;
  }
  const std::string_view value = st.value.value_or("");
  auto& name = s.tables.comment_file_name;
  if (value.size() >= name.size()) {
    s.diag.report(Error::comment_file_name_too_long, value);
  } else {
    // The bytes behind the new terminator keep what they held.
    std::copy(value.begin(), value.end(), name.begin());
    name[value.size()] = 0;
  }
  s.tables.other_values[i] = read_decimal(value);
}

}  // namespace zel
