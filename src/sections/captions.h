// SPDX-License-Identifier: MIT
// *FUNCKEY in pass 2: captions in banks of 15.
#pragma once

#include "sections/sections.h"

namespace zel {

void compile_caption_statement(Sections& s, const Statement& st);

}  // namespace zel
