// SPDX-License-Identifier: MIT
// The readable listing of a decoded image, block by block.
#pragma once

#include "base/console.h"
#include "image/image.h"

namespace zel {

void print_listing(const DecodedImage& image, Console& out);

}  // namespace zel
