#include "sections/settings.h"

#include <algorithm>

#include "base/decimal.h"
#include "image/items.h"

namespace zel {

namespace {

template <size_t N>
int find_item(const std::array<Item, N>& items, std::string_view name) {
  // Names are short: compare the first byte before the rest.
  if (name.empty()) return -1;
  for (size_t i = 0; i < N; ++i)
    if (items[i].name[0] == name[0] && items[i].name == name) return static_cast<int>(i);
  return -1;
}

// The value as written: behind the first '=' of the raw statement, blanks
// around it aside.
std::string_view raw_value(const Statement& st) {
  const std::string_view raw = st.raw;
  size_t begin = 0;
  while (begin < raw.size() && raw[begin] != '=') ++begin;
  if (begin == raw.size()) return {};
  size_t end = raw.size();
  while (++begin < end && (raw[begin] == ' ' || raw[begin] == '\t')) {
  }
  while (end > begin && (raw[end - 1] == ' ' || raw[end - 1] == '\t')) --end;
  return raw.substr(begin, end - begin);
}

}  // namespace

void compile_colour_statement(Sections& s, const Statement& st) {
  int i = find_item(kColorItems, st.key);
  if (i < 0) {
    s.diag.report(Error::unknown_color_item, st.key);
    return;
  }
  // A statement written as it is cleaned, with a value of digits and '+'
  // alone, is read in one walk.
  if (st.value && st.raw == st.copy)
    if (const std::optional<uint16_t> sum = read_tight_number(*st.value, true)) {
      s.tables.color_values[i] = *sum;
      return;
    }
  // A sum of decimal terms joined by '+'; it wraps at 16 bits.
  std::string_view value = st.value.value_or("");
  if (const std::string_view written = raw_value(st); !reads_plainly(written, true))
    s.diag.warn(Warning::number, written);
  uint16_t sum = read_decimal(value);
  for (size_t k = 0; k < value.size(); ++k)
    if (value[k] == '+') sum = static_cast<uint16_t>(sum + read_decimal(value.substr(k + 1)));
  s.tables.color_values[i] = sum;
}

void compile_other_statement(Sections& s, const Statement& st) {
  int i = find_item(kOtherItems, st.key);
  if (i < 0) {
    s.diag.report(Error::unknown_other_item, st.key);
    return;
  }
  std::string_view value = st.value.value_or("");
  if (i == kCmtfileItem) {
    auto& name = s.tables.comment_file_name;
    if (value.size() >= name.size()) {
      s.diag.report(Error::comment_file_name_too_long, value);
    } else {
      // The bytes behind the new terminator keep what they held.
      std::copy(value.begin(), value.end(), name.begin());
      name[value.size()] = 0;
    }
  } else if (st.value && st.raw == st.copy) {
    if (const std::optional<uint16_t> number = read_tight_number(value)) {
      s.tables.other_values[i] = *number;
      return;
    }
  }
  if (i != kCmtfileItem)
    if (const std::string_view written = raw_value(st); !reads_plainly(written)) s.diag.warn(Warning::number, written);
  s.tables.other_values[i] = read_decimal(value);
}

}  // namespace zel
