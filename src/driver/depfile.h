// The dependency file of --depfile: a make rule naming every file a run read
// (written as the program file is, by write_beside).
#pragma once

#include <string>
#include <vector>

namespace zel {

// "TARGET: PREREQUISITE..." and a line feed, each name escaped as make reads
// it (' ', tab and '#' behind a backslash, '$' doubled).
std::string make_rule(const std::string& target, const std::vector<std::string>& prerequisites);

}  // namespace zel
