/*
 * Runs the reader over one input twice, resetting the section and printing a progress line before
 * each pass.
 */
#include "compile/compiler.h"

#include "base/messages.h"

namespace zel {

void Compiler::run_two_passes(const std::string& input) {
  Console& out = diag.console();
  reader.section = 0;
  out.write(sjis(Text::kPath1));
  reader.run_pass(PassNo::one, input);
  reader.section = 0;
  out.write(sjis(Text::kPath2));
  reader.run_pass(PassNo::two, input);
}

}  // namespace zel
