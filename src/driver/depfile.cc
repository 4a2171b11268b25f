#include "driver/depfile.h"

namespace zel {

std::string make_rule(const std::string& target, const std::vector<std::string>& prerequisites) {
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
  return rule + "\n";
}

}  // namespace zel
