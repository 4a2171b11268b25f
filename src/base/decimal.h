// SPDX-License-Identifier: MIT
// The decimal reading of numbers in statements.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zel {

// Skips leading white space (blank, tab, 0x0A-0x0D), takes one optional sign
// and the decimal digits that follow; no digits read as 0. The value is
// computed in 32 bits and its low 16 bits are returned, so -1 reads 65535.
uint16_t read_decimal(std::string_view text);

// Whether a value as written reads without loss: a decimal number (numbers
// joined by '+' where `sum`), quotes and blanks around them aside, whose
// value is 0 to 65535 (what is read wraps at 16 bits).
bool reads_plainly(std::string_view written, bool sum = false);
// The value of such a value as written, which is what the reading of its
// cleaned text gives; none where it does not read plainly.
std::optional<uint16_t> plain_number(std::string_view written, bool sum = false);

// The value of a number written plainly in the tightest form: decimal
// digits only (numbers of them joined by single '+' where `sum`), the value
// (and each partial sum) at most 65535. Otherwise none; such a text is
// read by read_decimal and checked by reads_plainly.
std::optional<uint16_t> read_tight_number(std::string_view text, bool sum = false);

}  // namespace zel
