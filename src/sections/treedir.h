// SPDX-License-Identifier: MIT
// *TREEDIR in pass 2: one text per drive letter.
#pragma once

#include "sections/sections.h"

namespace zel {

void compile_treedir_statement(Sections& s, const Statement& st);

}  // namespace zel
