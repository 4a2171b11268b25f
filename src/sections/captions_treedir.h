// *FUNCKEY captions and *TREEDIR texts, in pass 2.
#pragma once

#include "sections/sections.h"

namespace zel {

void compile_caption_statement(Sections& s, const Statement& st);
void compile_treedir_statement(Sections& s, const Statement& st);

}  // namespace zel
