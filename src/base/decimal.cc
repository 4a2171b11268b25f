// SPDX-License-Identifier: MIT
#include "base/decimal.h"

namespace zel {

uint16_t read_decimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || (text[i] >= 0x0A && text[i] <= 0x0D)))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t value = 0;  // unsigned: a long run of digits wraps instead of overflowing
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<uint16_t>(value);
}

namespace {

// The value of a number written plainly: decimal digits (numbers of them
// joined by '+' where `sum`), where kSpaced also with blanks, tabs and
// quotes around them; each partial sum at most 65535. Otherwise none.
template <bool kSpaced>
std::optional<uint16_t> plain_value(std::string_view written, bool sum) {
  uint32_t total = 0, term = 0;
  bool digits = false, gap = false;  // a blank after the digits of a term
  for (char c : written) {
    if (c >= '0' && c <= '9') {
      if (gap) return std::nullopt;
      term = term * 10 + static_cast<uint32_t>(c - '0');
      if (total + term > 0xFFFF) return std::nullopt;
      digits = true;
    } else if (kSpaced && (c == ' ' || c == '\t' || c == '"')) {
      gap = digits;
    } else if (c == '+' && sum && digits) {
      total += term;
      term = 0;
      digits = gap = false;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  return static_cast<uint16_t>(total + term);
}

}  // namespace

bool reads_plainly(std::string_view written, bool sum) { return plain_value<true>(written, sum).has_value(); }

std::optional<uint16_t> plain_number(std::string_view written, bool sum) { return plain_value<true>(written, sum); }

std::optional<uint16_t> read_tight_number(std::string_view text, bool sum) { return plain_value<false>(text, sum); }

}  // namespace zel
