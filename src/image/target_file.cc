#include "image/target_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/write_all.h"

namespace zel {

ssize_t FileIo::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

int FileIo::create_temp(int dir, const char* name) {
  return ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

int FileIo::sync(int fd) { return ::fsync(fd); }

namespace {

// Holds off the signals that end a run from the terminal or the system while
// the temporary file comes into being, is renamed or is removed, so that a
// handler always finds its name up to date.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The target of a symbolic link, however long.
bool read_link(const std::string& path, std::string& target) {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < buf.size()) {
      target.assign(buf.data(), static_cast<size_t>(n));
      return true;
    }
    buf.resize(buf.size() * 2);
  }
}

// Follows symbolic links from `path` to the name of the file they lead to,
// so that this file is replaced and the links stay. Fails (errno set) where
// a link cannot be read or followed, rather than take the link for the file.
bool resolve(std::string& path, struct stat& st) {
  constexpr int kMaxLinks = 40;  // as the system's own path lookup
  for (int links = 0;; ++links) {
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISLNK(st.st_mode)) return true;
    if (links == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    std::string target;
    if (!read_link(path, target)) return false;
    path = target.starts_with('/') ? target : directory_of(path) + "/" + target;
  }
}

// A name for the temporary file, ".zelcust-" and six random characters.
void temp_name(char (&name)[16]) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    // Without random bytes the time and process number still differ between
    // runs; a clash only means another try.
    uint64_t seed = static_cast<uint64_t>(::getpid()) * 1000003u ^ static_cast<uint64_t>(::time(nullptr));
    for (unsigned char& r : random) r = static_cast<unsigned char>(seed >>= 5);
  }
  std::memcpy(name, ".zelcust-", 9);
  for (int i = 0; i < 6; ++i) name[9 + i] = kChars[random[i] % (sizeof kChars - 1)];
  name[15] = '\0';
}

// The names of a file's extended attributes.
std::vector<std::string> xattr_names(int fd) {
  std::vector<std::string> names;
  ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size <= 0) return names;
  std::vector<char> list(static_cast<size_t>(size));
  size = ::flistxattr(fd, list.data(), list.size());
  for (ssize_t i = 0; i < size;) {
    names.emplace_back(list.data() + i);
    i += static_cast<ssize_t>(names.back().size()) + 1;
  }
  return names;
}

// Gives `to` exactly the extended attributes of `from` (ACLs among them)
// that the caller may set; those it may not are left as they are.
void copy_xattrs(int from, int to) {
  const std::vector<std::string> wanted = xattr_names(from);
  for (const std::string& name : xattr_names(to))
    if (std::find(wanted.begin(), wanted.end(), name) == wanted.end()) ::fremovexattr(to, name.c_str());
  std::vector<char> value;
  for (const std::string& name : wanted) {
    ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
    if (size < 0) continue;
    value.resize(static_cast<size_t>(size));
    size = ::fgetxattr(from, name.c_str(), value.data(), value.size());
    if (size >= 0) ::fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size), 0);
  }
}

TargetResult failure(TargetStatus status, int error = errno) { return {status, error}; }

// Reads up to `size` bytes from the start of `fd`: how many there were, or
// -1 with errno set.
ssize_t read_from_start(int fd, char* data, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, data + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

TargetFile::~TargetFile() {
  if (temp_[0] != '\0' && io_) remove_temp(*io_);
  close_fd(fd_);
  close_fd(writable_);
  close_fd(dir_);
}

TargetResult TargetFile::open(const std::string& path, bool to_write) {
  std::string file = path;
  struct stat st;
  if (!resolve(file, st)) return failure(TargetStatus::cannot_open);
  // A FIFO or a device is never opened: opening one may block or act.
  if (!S_ISREG(st.st_mode)) return failure(TargetStatus::not_regular, 0);
  if (!open_directory_of(file)) return failure(TargetStatus::cannot_open);
  fd_ = ::openat(dir_, base_.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return failure(TargetStatus::cannot_open);
  if (::fstat(fd_, &st_) != 0) return failure(TargetStatus::cannot_open);
  if (!S_ISREG(st_.st_mode)) return failure(TargetStatus::not_regular, 0);

  const ssize_t got = read_from_start(fd_, reinterpret_cast<char*>(head_.data()), head_.size());
  if (got < 0) return failure(TargetStatus::cannot_open);
  if (static_cast<size_t>(got) < head_.size()) return failure(TargetStatus::wrong_version, 0);
  if (!has_version_mark({reinterpret_cast<const char*>(head_.data()), head_.size()}))
    return failure(TargetStatus::wrong_version, 0);
  if (!to_write) return {};
  if ((st_.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return failure(TargetStatus::cannot_open, EACCES);
  // Kept open for a write in place: no later open can meet another file.
  writable_ = ::openat(dir_, base_.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (writable_ < 0) return failure(TargetStatus::cannot_open);
  return {};
}

bool TargetFile::open_directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  base_ = slash == std::string::npos ? path : path.substr(slash + 1);
  dir_ = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return dir_ >= 0;
}

void TargetFile::remove_temp(FileIo& io) {
  SignalsBlocked blocked;
  ::unlinkat(dir_, temp_, 0);
  temp_[0] = '\0';
  io.track_temp(dir_, nullptr);
}

TargetResult TargetFile::write_temp(std::string_view contents, bool metadata, mode_t mode, FileIo& io) {
  io_ = &io;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    SignalsBlocked blocked;
    char name[16];
    temp_name(name);
    fd = io.create_temp(dir_, name);
    if (fd >= 0) {
      std::memcpy(temp_, name, sizeof name);
      io.track_temp(dir_, temp_);
    } else if (errno != EEXIST || attempt == 100) {
      return failure(TargetStatus::no_temp_file);
    }
  }

  auto fail = [&](int error) {
    if (fd >= 0) ::close(fd);
    remove_temp(io);
    return TargetResult{TargetStatus::cannot_write, error};
  };
  if (!write_all(contents, [&](const char* p, size_t n) { return io.write(fd, p, n); })) return fail(errno);
  if (metadata) {
    // The owner first: a change of owner clears the setuid and setgid bits
    // and file capabilities, which the attributes and the mode then bring
    // back. Keeping the owner needs privileges; the file keeps the caller's
    // then.
    [[maybe_unused]] const bool kept =
        ::fchown(fd, st_.st_uid, st_.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), st_.st_gid) == 0;
    copy_xattrs(fd_, fd);
  }
  // The mode last: it sets the group bits, which with an ACL are its mask.
  if (::fchmod(fd, mode) != 0) return fail(errno);
  if (io.sync(fd) != 0) return fail(errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  return {};
}

TargetResult TargetFile::read_all(std::string& bytes) {
  struct stat now;
  if (::fstat(fd_, &now) != 0) return failure(TargetStatus::cannot_write);
  bytes.resize(static_cast<size_t>(now.st_size));
  const ssize_t got = read_from_start(fd_, bytes.data(), bytes.size());
  if (got < 0) return failure(TargetStatus::cannot_write);
  bytes.resize(static_cast<size_t>(got));  // shorter, if it shrank meanwhile
  return {};
}

TargetResult TargetFile::keep_backup(std::string_view old, FileIo& io) {
  const TargetResult r = write_temp(old, true, st_.st_mode & 07777, io);
  if (r.status != TargetStatus::ok) return {TargetStatus::no_backup, r.error};
  if (const int error = move_temp(base_ + "~", true, io)) return {TargetStatus::no_backup, error};
  return {};
}

int TargetFile::move_temp(const std::string& name, bool over, FileIo& io) {
  SignalsBlocked blocked;
  int moved;
  if (over) {
    moved = ::renameat(dir_, temp_, dir_, name.c_str());
  } else {
    // No other creator's file is replaced: the rename fails where the name
    // exists. Where the file system cannot rename so, a hard link does the
    // same.
    moved = ::renameat2(dir_, temp_, dir_, name.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
      moved = ::linkat(dir_, temp_, dir_, name.c_str(), 0);
      if (moved == 0) ::unlinkat(dir_, temp_, 0);
    }
  }
  if (moved != 0) {
    const int error = errno;
    remove_temp(io);
    return error;
  }
  temp_[0] = '\0';
  io.track_temp(dir_, nullptr);
  return 0;
}

TargetResult TargetFile::replace(std::string_view contents, const std::function<bool()>& may_commit,
                                 FileIo& io, bool backup) {
  if (backup) {
    std::string old;
    if (TargetResult r = read_all(old); r.status != TargetStatus::ok) return {TargetStatus::no_backup, r.error};
    if (TargetResult r = keep_backup(old, io); r.status != TargetStatus::ok) return r;
  }
  if (TargetResult r = write_temp(contents, true, st_.st_mode & 07777, io); r.status != TargetStatus::ok)
    return r;
  auto fail = [&](TargetStatus status, int error) {
    remove_temp(io);
    return TargetResult{status, error};
  };
  if (!may_commit()) return fail(TargetStatus::aborted, 0);

  struct stat now;
  if (::fstatat(dir_, base_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
    return fail(TargetStatus::changed, errno);
  if (now.st_dev != st_.st_dev || now.st_ino != st_.st_ino) return fail(TargetStatus::changed, 0);
  if (const int error = move_temp(base_, true, io)) return {TargetStatus::cannot_write, error};
  // The new name survives a crash only once the directory is on the disk
  // too. The image is in place by now whatever this returns.
  io.sync(dir_);
  return {};
}

TargetResult TargetFile::overwrite(std::string_view contents, const std::function<bool()>& may_commit,
                                   FileIo& io, bool backup) {
  io_ = &io;
  const int fd = writable_;
  // Another run that writes this file in place waits here until this one
  // is done.
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return failure(TargetStatus::cannot_write);
  std::string old;
  if (TargetResult r = read_all(old); r.status != TargetStatus::ok) return r;
  if (backup)
    if (TargetResult r = keep_backup(old, io); r.status != TargetStatus::ok) return r;
  if (!may_commit()) return {TargetStatus::aborted, 0};

  // A signal that ends the run must not come between the new bytes and the
  // old ones going back.
  SignalsBlocked blocked;
  const bool written = write_all(contents, [&](const char* p, size_t n) { return io.write(fd, p, n); }) &&
                       ::ftruncate(fd, static_cast<off_t>(contents.size())) == 0 && io.sync(fd) == 0;
  if (written) return {};
  const int error = errno;
  off_t put = 0;
  const bool restored = write_all(old,
                                  [&](const char* p, size_t n) {
                                    const ssize_t w = ::pwrite(fd, p, n, put);
                                    if (w > 0) put += w;
                                    return w;
                                  }) &&
                        ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 && ::fsync(fd) == 0;
  return {restored ? TargetStatus::cannot_write : TargetStatus::not_restored, error};
}

TargetResult TargetFile::create(const std::string& path, mode_t mode, std::string_view contents,
                                const std::function<bool()>& may_commit, FileIo& io) {
  if (!open_directory_of(path)) return failure(TargetStatus::cannot_open);
  if (TargetResult r = write_temp(contents, false, mode, io); r.status != TargetStatus::ok) return r;
  if (!may_commit()) {
    remove_temp(io);
    return {TargetStatus::aborted, 0};
  }
  if (const int error = move_temp(base_, false, io))
    return {error == EEXIST ? TargetStatus::changed : TargetStatus::cannot_write, error};
  io.sync(dir_);
  return {};
}

}  // namespace zel
