// SPDX-License-Identifier: MIT
// What differs between two images, by name and content: settings by item,
// key bindings by key and what they run, macro labels by their commands
// (not their numbers), menus, launch entries, captions and drive texts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "image/image.h"

namespace zel {

// A line for each part that differs: "NAME: OLD -> NEW", "- NAME: OLD" for a
// part only `a` has, "+ NAME: NEW" for one only `b` has (these last), and a
// line that counts the macro labels found under another number. A macro
// label of `a` is the one of `b` with the same commands, the labels they
// name aside (several alike: in their order), else the one of its number
// where that is left; a key or launch entry that names it is the same
// where it names its match. Empty for images that hold the same.
std::vector<std::string> diff_images(const DecodedImage& a, const DecodedImage& b);

}  // namespace zel
