// SPDX-License-Identifier: MIT
// The key binding list printed with -k: every listed key slot with its help
// text, a mark that it is bound without one, or undefined.
#pragma once

#include "base/console.h"
#include "base/messages.h"
#include "image/tables.h"

namespace zel {

void print_key_list(const Tables& tables, Console& out, Lang lang = Lang::ja);

}  // namespace zel
