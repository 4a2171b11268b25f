// SPDX-License-Identifier: MIT
#include "driver/depfile.h"

namespace zel {

std::string make_rule(const std::string& target, const std::vector<std::string>& prerequisites, size_t phony_from) {
  auto escaped = [](const std::string& name) {
    std::string out;
    for (char c : name) {
      if (c == ' ' || c == '\t' || c == '#') out += '\\';
      if (c == '$') out += '$';
      out += c;
    }
    return out;
  };
  std::string rule = escaped(target) + ":";
  for (const std::string& p : prerequisites) rule += " " + escaped(p);
  rule += "\n";
  // With `phony_from` 1 the first name gets no empty rule; at or past the list's size, none does.
  for (size_t i = phony_from; i < prerequisites.size(); ++i) rule += "\n" + escaped(prerequisites[i]) + ":\n";
  return rule;
}

}  // namespace zel
