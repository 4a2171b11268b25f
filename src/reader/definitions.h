// SPDX-License-Identifier: MIT
// #def and #string, each done in one function: the reader calls them for a
// directive statement, and the line source for a directive line it meets
// first.
#pragma once

#include <optional>
#include <string_view>

#include "base/byte_scan.h"
#include "base/diagnostics.h"
#include "reader/cursor.h"
#include "reader/macros.h"
#include "reader/statement.h"
#include "reader/string_vars.h"
#include "reader/text_file.h"

namespace zel {

class Definitions {
 public:
  Definitions(Diagnostics& diag, Cursor& cursor, MacroRegistry& macros, StringRegistry& strings)
      : diag_(diag), cursor_(cursor), macros_(macros), strings_(strings) {}

  void start_pass(PassNo pass) { pass_ = pass; }

  // #def in a file: pass 1 stores the body that follows, pass 2 steps over
  // it, as over the body of a #def without a name (none: no ','). The
  // cursor moves to the body's end line.
  void define_body(TextFile& file, std::optional<std::string_view> name) {
    if (!name) diag_.report(Error::bad_directive);
    cursor_.to_line(name && pass_ == PassNo::one ? macros_.define(file, *name, cursor_.position(), diag_)
                                                 : MacroRegistry::skip_body(file, cursor_.line()));
  }

  // #string reads its argument from the raw statement, in pass 1 only.
  void define_string(std::string_view raw) {
    if (pass_ != PassNo::one) return;
    const size_t raw_comma = find_padded<','>(raw);
    if (raw_comma == std::string_view::npos) return diag_.report(Error::bad_directive);
    strings_.define(raw.substr(raw_comma + 1), diag_);
  }

 private:
  Diagnostics& diag_;
  Cursor& cursor_;
  MacroRegistry& macros_;
  StringRegistry& strings_;
  PassNo pass_ = PassNo::one;
};

}  // namespace zel
