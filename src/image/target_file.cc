#include "image/target_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace zel {

ssize_t FileIo::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

int FileIo::make_temp(std::string& path_template) { return ::mkstemp(path_template.data()); }

int FileIo::sync(int fd) { return ::fsync(fd); }

namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes and reports whether the close succeeded.
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool write_all(FileIo& io, int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = io.write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The file the target name stands for: a symbolic link is followed, so that
// the file it points to is replaced and the link stays.
std::string resolved_path(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf)) return buf;
  }
  return path;
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

TargetStatus rewrite_in_place(const std::string& path, std::string_view contents,
                              const std::function<void()>& before_commit, FileIo& io) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_TRUNC));
  if (fd.get() < 0) return TargetStatus::cannot_write;
  if (!write_all(io, fd.get(), contents) || io.sync(fd.get()) != 0)
    return TargetStatus::cannot_write;
  before_commit();
  return fd.close() ? TargetStatus::ok : TargetStatus::cannot_write;
}

}  // namespace

TargetStatus read_target_head(const std::string& path, std::array<uint8_t, kHeadSize>& head) {
  Fd fd(::open(path.c_str(), O_RDONLY));
  if (fd.get() < 0) return TargetStatus::cannot_open;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return TargetStatus::cannot_open;
  size_t got = 0;
  while (got < head.size()) {
    ssize_t n = ::read(fd.get(), head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return TargetStatus::cannot_open;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < head.size()) return TargetStatus::wrong_version;
  std::string_view mark(reinterpret_cast<const char*>(head.data()) + kVersionMarkOffset,
                        kVersionMark.size());
  if (mark != kVersionMark) return TargetStatus::wrong_version;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return TargetStatus::cannot_open;
  Fd writable(::open(path.c_str(), O_WRONLY));
  if (writable.get() < 0) return TargetStatus::cannot_open;
  return TargetStatus::ok;
}

TargetStatus replace_target(const std::string& path, std::string_view contents,
                            const std::function<void()>& before_commit, FileIo& io) {
  const std::string target = resolved_path(path);
  struct stat st;
  if (::stat(target.c_str(), &st) != 0) return TargetStatus::cannot_write;

  std::string temp = directory_of(target) + "/.zelcust-XXXXXX";
  Fd fd(io.make_temp(temp));
  if (fd.get() < 0) return rewrite_in_place(target, contents, before_commit, io);

  bool ok = ::fchmod(fd.get(), st.st_mode & 07777) == 0;
  if (ok && ::fchown(fd.get(), st.st_uid, st.st_gid) != 0) {
    // Keeping the owner needs privileges; the file keeps the caller's then.
  }
  ok = ok && write_all(io, fd.get(), contents) && io.sync(fd.get()) == 0;
  ok = fd.close() && ok;
  if (ok) {
    before_commit();
    ok = ::rename(temp.c_str(), target.c_str()) == 0;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return TargetStatus::cannot_write;
  }
  return TargetStatus::ok;
}

}  // namespace zel
