// Writes a configuration that zelcust compiles back into a given image.
// Labels get made-up names (the image holds none): macro labels L1, L2, ...
// and start, menus M0, M1, ..., launch groups G0, G1, ....
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dump/decode.h"

namespace zel {

struct RecoveredConfig {
  std::string text;                   // the configuration, Shift_JIS bytes
  std::vector<std::string> problems;  // what of the image it cannot reproduce
};

// Builds the configuration, then compiles it and compares the result with
// `file`, block by block: every block that comes out otherwise is named in
// the problems.
RecoveredConfig recover_config(const DecodedImage& image, std::string_view file);

// `text` written so that the reader cleans it back to exactly these bytes:
// in double quotes, with '"', an apostrophe and a backslash that is not the
// second byte of a double-byte character escaped. False for bytes that no
// statement can hold (';', zero, carriage return, line feed, Ctrl-Z).
bool encode_text(std::string_view text, std::string& out);

}  // namespace zel
