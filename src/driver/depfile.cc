#include "driver/depfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/write_all.h"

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

bool write_depfile(const std::string& path, const std::string& rule) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  const bool written = write_all(rule, [&](const char* p, size_t n) { return ::write(fd, p, n); });
  const int error = errno;
  if (::close(fd) != 0 || !written) {
    if (!written) errno = error;
    return false;
  }
  return true;
}

}  // namespace zel
