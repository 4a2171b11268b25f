// SPDX-License-Identifier: MIT
// *MACRO in pass 2: label records and entry offsets, command records, and
// the label references of eight commands rewritten into indices.
#pragma once

#include "sections/sections.h"

namespace zel {

void compile_macro_statement(Sections& s, const Statement& st);

}  // namespace zel
