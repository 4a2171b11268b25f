// SPDX-License-Identifier: MIT
// A seeded generator of configurations: texts of every byte, quotes,
// escapes, apostrophes, ':' and ';', Shift_JIS characters whose second byte
// is 0x5C or 0x7C, lines near 256 characters, slots written twice, #def
// bodies, #string references and includes. Most compile; each case names
// the classes of input it holds.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace zel::test {

struct GeneratedConfig {
  std::map<std::string, std::string> files;  // zel.cfg, and inc.cfg where it includes one
  std::set<std::string> classes;
};

GeneratedConfig generate_config(uint32_t seed);

}  // namespace zel::test
