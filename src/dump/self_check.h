// SPDX-License-Identifier: MIT
// zeldump's self-check: the configuration written for an image must compile
// back into the image itself.
#pragma once

#include <string_view>

#include "dump/config_writer.h"

namespace zel {

// Writes the configuration, then compiles it and compares the result with
// `file`, block by block: every block that comes out otherwise is named in
// the problems, beside what the writer could not reproduce.
RecoveredConfig recover_config(const DecodedImage& image, std::string_view file);

}  // namespace zel
