// The dependency file of --depfile: a make rule naming every file a run read.
#pragma once

#include <string>
#include <vector>

namespace zel {

// "TARGET: PREREQUISITE..." and a line feed, each name escaped as make reads
// it (' ', tab and '#' behind a backslash, '$' doubled).
std::string make_rule(const std::string& target, const std::vector<std::string>& prerequisites);

// Writes the dependency file whole; false with errno set when it cannot.
bool write_depfile(const std::string& path, const std::string& rule);

}  // namespace zel
