// SPDX-License-Identifier: MIT
// The key spec list of a *MACRO label line: each key, with its modifier,
// bound to the label, and the help text stored for every spec closed by ']'.
#pragma once

#include <cstdint>
#include <string_view>

#include "sections/sections.h"

namespace zel {

// `value` is the text behind the label line's '='.
void bind_keys(Sections& s, std::string_view value, uint16_t label_index);

// The key number of a key name (letter case ignored), or -1. The empty name
// is key 64, the first unnamed key.
int find_key(std::string_view name);

}  // namespace zel
