// What differs between two images, by name: settings by item, key bindings
// by key, each macro label's commands, menus, launch entries, captions and
// drive texts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "image/image.h"

namespace zel {

// Every named part of an image and its value as zeldump shows it, in the
// order of the listing.
std::vector<std::pair<std::string, std::string>> named_parts(const DecodedImage& image);

// A line for each part that differs: "NAME: OLD -> NEW", "- NAME: OLD" for a
// part only `a` has, "+ NAME: NEW" for one only `b` has. Empty for images
// that hold the same.
std::vector<std::string> diff_images(const DecodedImage& a, const DecodedImage& b);

}  // namespace zel
