// SPDX-License-Identifier: MIT
#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/sjis.h"

namespace zel {

namespace {

// Calls `each` with every index of `name` that starts a character.
template <typename F>
void for_each_character(std::string_view name, F each) {
  for (size_t i = 0; i < name.size(); ++i) {
    each(i);
    if (is_lead_byte(static_cast<unsigned char>(name[i])) && i + 1 < name.size()) ++i;
  }
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entries of `dir` whose names fit `part` ignoring case.
std::vector<std::string> entries_like(const std::string& dir, std::string_view part) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d))
    if (same_name_ignoring_case(e->d_name, part)) names.emplace_back(e->d_name);
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string with_slashes(std::string_view name) {
  std::string out(name);
  for_each_character(name, [&](size_t i) {
    if (out[i] == '\\') out[i] = '/';
  });
  return out;
}

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Where `a` has a double-byte character, `b` must have the same two
  // bytes; elsewhere a letter may differ in case. Both stay in step: a
  // letter is never a first byte.
  bool same = true;
  for_each_character(a, [&](size_t i) {
    const size_t size = is_lead_byte(static_cast<unsigned char>(a[i])) ? 2 : 1;
    if (size == 2 ? a.substr(i, 2) != b.substr(i, 2) : !equal_ignoring_case(a.substr(i, 1), b.substr(i, 1)))
      same = false;
  });
  return same;
}

bool find_ignoring_case(const std::string& path, std::string& found, std::vector<std::string>& matches) {
  std::string done = path.starts_with('/') ? "/" : "";
  size_t start = done.size();
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part = std::string_view(path).substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    std::string next = done + std::string(part);
    if (part != "." && part != ".." && !exists(next)) {
      std::vector<std::string> names = entries_like(done, part);
      if (names.empty()) return false;
      if (names.size() > 1) {
        for (const std::string& n : names) matches.push_back(done + n);
        return false;
      }
      next = done + names[0];
    }
    done = next + (end < path.size() ? "/" : "");
  }
  found = done;
  return true;
}

}  // namespace zel
