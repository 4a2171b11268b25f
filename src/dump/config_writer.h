// SPDX-License-Identifier: MIT
// Writes a configuration that zelcust compiles back into a given image.
// Labels get made-up names (the image holds none), as short as can be so
// that long lines still fit the reader: macro labels start, a, b, ..., z,
// A, ..., Z, aa, ab, ...; menus and launch groups a, b, ... each.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "image/image.h"

namespace zel {

struct RecoveredConfig {
  std::string text;                   // the configuration, Shift_JIS bytes
  std::vector<std::string> problems;  // what of the image it cannot reproduce
};

// The configuration for the image, and what of the image it cannot
// reproduce.
RecoveredConfig write_config(const DecodedImage& image);

// `text` written so that the reader gives back exactly these bytes: its
// shortest spelling (spelling_of). False, with `out` empty, for a text that
// no statement can hold (';', zero, carriage return, line feed, Ctrl-Z).
bool encode_text(std::string_view text, std::string& out);

// The made-up label name of a number from 0: a, b, ..., Z, aa, ab, ....
std::string made_up_name(int number);

// The lines of a configuration in Shift_JIS that UTF-8 cannot carry, each
// named with its number and text: those that come back otherwise from UTF-8
// (code page 932 has some characters twice and keeps only one of them).
std::vector<std::string> lines_not_surviving_utf8(const std::string& sjis);

}  // namespace zel
