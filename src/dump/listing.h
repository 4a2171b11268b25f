// The readable listing of a decoded image, block by block.
#pragma once

#include "driver/console.h"
#include "dump/decode.h"

namespace zel {

void print_listing(const DecodedImage& image, Console& out);

}  // namespace zel
