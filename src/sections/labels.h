// SPDX-License-Identifier: MIT
// The label registries: pass 1 defines macro, menu and launch labels from
// the '>' lines of their sections; pass 2 looks names up as indices.
#pragma once

#include <cstdint>
#include <string_view>

#include "sections/sections.h"

namespace zel {

void define_macro_label(Sections& s, const Statement& st);
void define_menu_label(Sections& s, const Statement& st);
void define_launch_label(Sections& s, const Statement& st);

// Each returns the label's index; for an unknown name it reports the
// registry's error and returns the registry's count. A reference names the
// label; the label's own line does not.
enum class Use { reference, own_line };
uint16_t lookup_macro_label(Sections& s, std::string_view name, Use use = Use::reference);
uint16_t lookup_menu_label(Sections& s, std::string_view name, Use use = Use::reference);
uint16_t lookup_launch_label(Sections& s, std::string_view name, Use use = Use::reference);

}  // namespace zel
