// SPDX-License-Identifier: MIT
// A cleaned statement as the section handlers receive it.
#pragma once

#include <optional>
#include <string_view>

namespace zel {

struct Statement {
  std::string_view key;                   // up to the first '='
  std::optional<std::string_view> value;  // behind it; none without '='
  std::string_view copy;                  // the whole cleaned statement
  std::string_view raw;                   // the statement as written, of which `copy` drops bytes
  // Behind `raw` and `copy` lie at least 16 readable bytes (of any value),
  // which a scan of 16 bytes at a time may read.
};

enum class PassNo { one = 1, two = 2 };

inline constexpr int kSectionCount = 7;

// Where the passes send every ordinary statement: the handler of a section
// for a pass.
class StatementSink {
 public:
  virtual ~StatementSink() = default;
  virtual void handle(PassNo pass, int section, const Statement& statement) = 0;
  // True when the handler of the section does nothing in the pass: the pass
  // then needs only the section headers and directives of that section.
  virtual bool ignores(PassNo, int) const { return false; }
};

}  // namespace zel
