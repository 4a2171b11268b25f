// SPDX-License-Identifier: MIT
// --stats: how full each fixed table and text block of a compile is.
#pragma once

#include "base/console.h"
#include "compile/compile.h"

namespace zel {

// A line each on `err`: used, capacity and percent; then the charset each
// file was read as.
void print_stats(const CompileResult& c, Console& err);

}  // namespace zel
