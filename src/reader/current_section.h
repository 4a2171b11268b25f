// SPDX-License-Identifier: MIT
// The current section of a pass and the decision of each section header.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/diagnostics.h"
#include "reader/header_names.h"
#include "reader/statement.h"

namespace zel {

// No valid section: set by a header that names none; its statements reach no
// handler.
inline constexpr int kNoSection = -1;

// The current section of a pass, its one owner: each section header is
// decided here, whether it comes as a line the line source meets first or
// as a statement.
class CurrentSection {
 public:
  // By section + 1 (kNoSection is -1): whether the sink wants none of the
  // section's statements in this pass; none are wanted under kNoSection.
  using Unwanted = std::array<bool, kSectionCount + 1>;
  // Every pass starts in the first section.
  void start_pass(const Unwanted& unwanted) {
    unwanted_ = unwanted;
    index_ = 0;
  }
  // A section header: its key as cleaned, and the section it names (-1:
  // none, which is reported; no section is then current up to the next
  // header).
  void enter(std::string_view key, Diagnostics& diag) { enter(key, section_named(key), diag); }
  void enter(std::string_view key, int named, Diagnostics& diag) {
    index_ = named;
    if (index_ < 0) {
      index_ = kNoSection;
      diag.report(Error::unknown_section, key);
    }
  }
  int index() const { return index_; }
  // Whether the sink wants none of the current section's statements.
  bool unwanted() const { return unwanted_[static_cast<size_t>(index_ + 1)]; }

 private:
  Unwanted unwanted_{};
  int index_ = 0;
};

}  // namespace zel
