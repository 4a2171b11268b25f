// SPDX-License-Identifier: MIT
// *MENU in pass 2: headers (label, three numbers, title) and items.
#pragma once

#include "sections/sections.h"

namespace zel {

void compile_menu_statement(Sections& s, const Statement& st);

}  // namespace zel
