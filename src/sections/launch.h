// SPDX-License-Identifier: MIT
// *EXECNAME in pass 2: launch groups and their entries, a file-name pattern
// and a command each.
#pragma once

#include "sections/sections.h"

namespace zel {

void compile_launch_statement(Sections& s, const Statement& st);

}  // namespace zel
