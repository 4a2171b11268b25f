// SPDX-License-Identifier: MIT
// *COLOR and *OTHER in pass 2: one word per item, and the comment file name.
#pragma once

#include "sections/sections.h"

namespace zel {

void compile_colour_statement(Sections& s, const Statement& st);
void compile_other_statement(Sections& s, const Statement& st);

}  // namespace zel
