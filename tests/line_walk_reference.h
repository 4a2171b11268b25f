// SPDX-License-Identifier: MIT
// The line walk and the functions it replaced, side by side: the
// substitution into a string, the split at ':' one statement at a time, and
// the cleaning of each statement. The differential test and the line walk's
// fuzzer run both over the same lines and compare what they give.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reader/string_vars.h"

namespace zel::test {

// What a line becomes: each statement as written and cleaned, with the
// length of its key, then the diagnostics.
using Outcome = std::vector<std::string>;

// Bytes that every scan of a line stops at, behind an ordinary one, put
// behind a line walked.
inline constexpr std::string_view kBehindTheLine = "x'\\;:\"= \t*#'\\;:\"";
static_assert(kBehindTheLine.size() == 16);

// By the former functions, and by the walk.
Outcome by_reference(const StringRegistry& strings, std::string_view physical, bool warn_unknown);
Outcome by_walk(const StringRegistry& strings, std::string_view physical, bool warn_unknown);

// Values that bring in every byte the split and the cleaning stop at, and
// one long enough to overrun the line.
StringRegistry walk_registry();

}  // namespace zel::test
