// Write custom image: checks the target file and replaces everything behind
// its preserved head by the image of the working tables.
#pragma once

#include <string>

#include "driver/console.h"
#include "image/tables.h"
#include "image/target_file.h"

namespace zel {

// Prints the key binding list when `key_list` is set, after the image is
// written and before it is put in place. A fault prints its message and
// throws Stop with status -2; the target is then unchanged.
void write_custom_image(const std::string& target, bool key_list, const Tables& tables,
                        Console& out, FileIo& io);

}  // namespace zel
