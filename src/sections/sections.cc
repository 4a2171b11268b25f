// SPDX-License-Identifier: MIT
#include "sections/sections.h"

#include <array>

#include "sections/captions.h"
#include "sections/labels.h"
#include "sections/launch.h"
#include "sections/macro_compiler.h"
#include "sections/menus.h"
#include "sections/settings.h"
#include "sections/treedir.h"

namespace zel {

namespace {

// Doubles as a marker: ignores() compares handler addresses with it, so a section with nothing to
// do in pass 1 must use this very function, not another empty one.
void does_nothing(Sections&, const Statement&) {}

// Indexed by the section: *COLOR, *OTHER, *MACRO, *EXECNAME, *MENU,
// *FUNCKEY, *TREEDIR.
constexpr std::array<Handler, kSectionCount> kPass1Handlers = {
    does_nothing,        does_nothing,      define_macro_label, define_launch_label,
    define_menu_label,   does_nothing,      does_nothing,
};

constexpr std::array<Handler, kSectionCount> kPass2Handlers = {
    compile_colour_statement, compile_other_statement,   compile_macro_statement,
    compile_launch_statement, compile_menu_statement,    compile_caption_statement,
    compile_treedir_statement,
};

}  // namespace

// Pass 2 is never ignored. In pass 1 *COLOR is, while *MENU is not, since its labels must be
// defined before pass 2 looks them up.
bool Sections::ignores(PassNo pass, int section) const {
  return pass == PassNo::one && kPass1Handlers[section] == does_nothing;
}

void Sections::handle(PassNo pass, int section, const Statement& statement) {
  const auto& handlers = pass == PassNo::one ? kPass1Handlers : kPass2Handlers;
  // Both tables take the same section index, which must be from 0 to kSectionCount - 1, as it is
  // not checked here.
  handlers[section](*this, statement);
}

}  // namespace zel
