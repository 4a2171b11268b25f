// SPDX-License-Identifier: MIT
// --preprocess: each statement as pass 2 hands it to its section compiler,
// after #include, #if, the replay of #def bodies, the substitution of
// #string references, the split at ':' and the cleaning.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "base/console.h"
#include "compile/compile.h"

namespace zel {

// Prints pass 2's statements on `out`, a line each: the statement, then as
// a comment the file and line it comes from (the path it was opened under)
// and, where pass 1 read something else there, what it read; a section's
// header before its first statement and at each change.
class PreprocessPrinter : public StatementObserver {
 public:
  explicit PreprocessPrinter(Console& out) : out_(out) {}
  void statement(PassNo pass, int section, const Statement& statement, const SourcePosition& at) override;

 private:
  // Where a statement comes from: its file and line, and the call of the
  // body it was replayed from (if any); a place adds its number among the
  // statements from there.
  using Where = std::tuple<std::string, int32_t, std::string, int32_t>;
  using Place = std::pair<Where, int>;
  Place place_of(const SourcePosition& at);

  Console& out_;
  std::map<Place, std::string> first_pass_;
  Place last_{};
  PassNo pass_ = PassNo::one;
  int section_ = -1;  // the last header printed; none yet
};

}  // namespace zel
