// SPDX-License-Identifier: MIT
// File names as DOS finds them: '\' as the path separator and letters of
// either case. A configuration written on DOS names its #include files so.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zel {

// `name` with every '\' that is not the second byte of a double-byte
// character turned into '/'.
std::string with_slashes(std::string_view name);

// Whether two names differ at most in the case of the letters a-z that are
// not the second byte of a double-byte character.
bool same_name_ignoring_case(std::string_view a, std::string_view b);

// The path to the existing file or directory that `path` names when each of
// its parts is matched ignoring letter case (a part that exists as written is
// taken as it is). `matches` gets every path that fits when one part fits
// several entries. Returns false when no file or several files fit.
bool find_ignoring_case(const std::string& path, std::string& found, std::vector<std::string>& matches);

}  // namespace zel
