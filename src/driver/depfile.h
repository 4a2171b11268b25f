// SPDX-License-Identifier: MIT
// The dependency file of --depfile: a make rule naming every file a run read
// (written as the program file is, by write_beside).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zel {

// "TARGET: PREREQUISITE..." and a line feed, each name escaped as make reads
// it (' ', tab and '#' behind a backslash, '$' doubled); then, as a C
// compiler's -MP does, an empty rule for each prerequisite from
// `phony_from` on (the included files), so that make does not stop when one
// of them is gone.
std::string make_rule(const std::string& target, const std::vector<std::string>& prerequisites, size_t phony_from);

}  // namespace zel
