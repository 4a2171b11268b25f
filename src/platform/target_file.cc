// SPDX-License-Identifier: MIT
#include "platform/target_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/write_all.h"

namespace zel {

const std::string* Guarded::file(FileId id) const {
  if (id.ino == 0) return nullptr;  // a file in memory is none on disk
  for (const auto& [f, what] : files)
    if (f == id) return &what;
  return nullptr;
}

const std::string* Guarded::entry(const EntryId& id) const {
  if (id.dir.ino == 0) return nullptr;
  for (const auto& [e, what] : entries)
    if (e == id) return &what;
  return nullptr;
}

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF})
    sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

void SignalHold::hold() {
  if (held_) return;
  const sigset_t set = ending_signals();
  sigprocmask(SIG_BLOCK, &set, &old_);
  held_ = true;
}

int SignalHold::pending() const {
  if (!held_) return 0;
  sigset_t waiting;
  if (sigpending(&waiting) != 0) return 0;
  const sigset_t ending = ending_signals();
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&ending, sig) != 1 || sigismember(&waiting, sig) != 1 || sigismember(&old_, sig) == 1)
      continue;
    struct sigaction action;
    if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) return sig;
  }
  return 0;
}

void SignalHold::release() {
  if (!held_) return;
  held_ = false;
  sigprocmask(SIG_SETMASK, &old_, nullptr);
}

ssize_t FileIo::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

int FileIo::create_temp(int dir, const char* name) {
  if (!name) return ::openat(dir, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
  return ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

int FileIo::sync(int fd) { return ::fsync(fd); }

namespace {

// Holds off the ending signals while a temporary name comes into being, is
// renamed or is removed, so that a handler always finds the names up to
// date.
struct SignalsBlocked : SignalHold {
  SignalsBlocked() { hold(); }
};

// Whether flock failed because the file system has no locks: runs go on
// without them there.
bool no_locks_here(int error) { return error == ENOLCK || error == ENOTSUP || error == ENOSYS || error == EINVAL; }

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

std::string name_in_directory(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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
// a link cannot be read or followed, rather than take the link for the file;
// `dangling` tells a last link whose file does not exist.
bool resolve(std::string& path, struct stat& st, bool& dangling) {
  constexpr int kMaxLinks = 40;  // as the system's own path lookup
  dangling = false;
  for (int links = 0;; ++links) {
    if (::lstat(path.c_str(), &st) != 0) {
      dangling = links > 0 && errno == ENOENT;
      return false;
    }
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

constexpr char kTempPrefix[] = ".zelcust-";
constexpr size_t kTempPrefixSize = sizeof kTempPrefix - 1;
constexpr char kTempChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kTempRandom = 6;

// A name for a temporary file, ".zelcust-" and six random characters.
void temp_name(char (&name)[16]) {
  unsigned char random[kTempRandom] = {};
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    // Without random bytes the time and process number still differ between
    // runs; a clash only means another try.
    uint64_t seed = static_cast<uint64_t>(::getpid()) * 1000003u ^ static_cast<uint64_t>(::time(nullptr));
    for (unsigned char& r : random) r = static_cast<unsigned char>(seed >>= 5);
  }
  std::memcpy(name, kTempPrefix, kTempPrefixSize);
  for (size_t i = 0; i < kTempRandom; ++i) name[kTempPrefixSize + i] = kTempChars[random[i] % (sizeof kTempChars - 1)];
  name[kTempPrefixSize + kTempRandom] = '\0';
}

bool is_temp_name(std::string_view name) {
  if (name.size() != kTempPrefixSize + kTempRandom || !name.starts_with(kTempPrefix)) return false;
  return std::all_of(name.begin() + kTempPrefixSize, name.end(), [](char c) {
    return std::string_view(kTempChars).find(c) != std::string_view::npos;
  });
}

// Removes the temporary files that runs killed without a chance to clean up
// (SIGKILL, a crash) left in `dir`: only regular files of this user, of the
// name pattern, opened without following a link or blocking, whose lock can
// be had at once. Every run holds the lock of its own temporary files.
void remove_stale_temps(int dir) {
  const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* d = ::fdopendir(listed);
  if (!d) {
    ::close(listed);
    return;
  }
  while (const dirent* e = ::readdir(d)) {
    if (!is_temp_name(e->d_name)) continue;
    const int fd = ::openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st, now;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dir, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == st.st_dev && now.st_ino == st.st_ino)
      ::unlinkat(dir, e->d_name, 0);
    ::close(fd);
  }
  ::closedir(d);
}

// The names of a file's extended attributes, or false with errno set.
bool xattr_names(int fd, std::vector<std::string>& names) {
  names.clear();
  for (;;) {
    ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;  // none on this file system
    std::vector<char> list(static_cast<size_t>(size));
    size = size == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
    if (size < 0 && errno == ERANGE) continue;  // grew meanwhile
    if (size < 0) return false;
    for (ssize_t i = 0; i < size;) {
      names.emplace_back(list.data() + i);
      i += static_cast<ssize_t>(names.back().size()) + 1;
    }
    return true;
  }
}

// Whether an attribute that cannot be set may be left behind: one of the
// namespaces only a privileged caller may set, refused for lack of the
// privilege. An ACL (a `system.` attribute), and any attribute that fails
// for lack of room or of a working disk, stops the run.
bool may_skip(std::string_view name, int error) {
  return (name.starts_with("security.") || name.starts_with("trusted.")) &&
         (error == EPERM || error == EACCES || error == ENOTSUP);
}

TargetResult failure(TargetStatus status, int error = errno) { return {status, error, {}}; }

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

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the system can give an unnamed file a name: through /proc.
bool can_link_unnamed() { return ::access("/proc/self/fd", X_OK) == 0; }

}  // namespace

TargetFile::~TargetFile() {
  if (io_)
    for (int role = 0; role < kTempRoles; ++role) remove_temp(static_cast<TempRole>(role), *io_);
  for (Temp& t : temps_) close_fd(t.fd);
  close_fd(fd_);
  close_fd(writable_);
  close_fd(dir_);
}

EntryId TargetFile::entry() const {
  struct stat d {};
  ::fstat(dir_, &d);
  return {{d.st_dev, d.st_ino}, base_};
}

EntryId TargetFile::backup_entry() const {
  EntryId e = entry();
  e.name += '~';
  return e;
}

TargetResult TargetFile::open(const std::string& path, const HeadCheck& check, Access access) {
  std::string file = path;
  struct stat st;
  bool dangling = false;
  if (!resolve(file, st, dangling)) return failure(dangling ? TargetStatus::dangling : TargetStatus::cannot_open);
  // A FIFO or a device is never opened: opening one may block or act.
  if (!S_ISREG(st.st_mode)) return failure(TargetStatus::not_regular, 0);
  if (!open_directory_of(file)) return failure(TargetStatus::cannot_open);
  fd_ = ::openat(dir_, base_.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return failure(TargetStatus::cannot_open);
  if (::fstat(fd_, &st_) != 0) return failure(TargetStatus::cannot_open);
  if (!S_ISREG(st_.st_mode)) return failure(TargetStatus::not_regular, 0);
  if (TargetResult r = lock(access); r.status != TargetStatus::ok) return r;

  head_.resize(check.size);
  const ssize_t got = read_from_start(fd_, head_.data(), head_.size());
  if (got < 0) return failure(TargetStatus::cannot_open);
  if (static_cast<size_t>(got) < head_.size()) return failure(TargetStatus::wrong_version, 0);
  if (check.matches && !check.matches(head_)) return failure(TargetStatus::wrong_version, 0);
  if (access == Access::read) return {};
  if ((st_.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return failure(TargetStatus::cannot_open, EACCES);
  // Kept open for a write in place: no later open can meet another file.
  writable_ = ::openat(dir_, base_.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (writable_ < 0) return failure(TargetStatus::cannot_open);
  // The file checked is the file written, or nothing is.
  struct stat w;
  if (::fstat(writable_, &w) != 0) return failure(TargetStatus::cannot_open);
  if (!same_file(w, st_)) return failure(TargetStatus::changed, 0);
  return {};
}

TargetResult TargetFile::lock(Access access) {
  // Readers share the lock, a run in place holds it alone: a copy or a
  // backup never meets a file half-written, and a write in place never
  // goes to a file that a rename has taken the name from.
  const int how = access == Access::in_place ? LOCK_EX : LOCK_SH;
  struct timespec start;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (::flock(fd_, how | LOCK_NB) == 0) break;
    if (no_locks_here(errno)) return {};
    if (errno != EWOULDBLOCK && errno != EINTR) return failure(TargetStatus::cannot_open);
    if (on_lock_wait_) std::exchange(on_lock_wait_, nullptr)();
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited >= kLockWaitMs) return failure(TargetStatus::busy, 0);
    const struct timespec pause = {0, 20 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  return still_there();
}

TargetResult TargetFile::still_there() const {
  struct stat now;
  if (::fstatat(dir_, base_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return failure(TargetStatus::changed);
  if (!same_file(now, st_)) return failure(TargetStatus::changed, 0);
  return {};
}

bool TargetFile::open_directory_of(const std::string& path) {
  base_ = name_in_directory(path);
  dir_ = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return dir_ >= 0;
}

void TargetFile::remove_temp(TempRole role, FileIo& io) {
  Temp& t = temp(role);
  if (t.name[0] != '\0') {
    SignalsBlocked blocked;
    ::unlinkat(dir_, t.name, 0);
    t.name[0] = '\0';
    io.track_temp(role, dir_, nullptr);
  }
  close_fd(t.fd);
}

TargetResult TargetFile::open_temp(TempRole role, FileIo& io) {
  Temp& t = temp(role);
  // A file without a name first: nothing is left of it whatever ends the
  // run. It gets a name only just before the rename.
  if (can_link_unnamed()) {
    t.fd = io.create_temp(dir_, nullptr);
    if (t.fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
      return failure(TargetStatus::no_temp_file);
  }
  for (int attempt = 0; t.fd < 0; ++attempt) {
    if (attempt == 100) return failure(TargetStatus::no_temp_file, EEXIST);
    SignalsBlocked blocked;
    char name[16];
    temp_name(name);
    t.fd = io.create_temp(dir_, name);
    if (t.fd < 0) {
      if (errno != EEXIST) return failure(TargetStatus::no_temp_file);
      continue;
    }
    std::memcpy(t.name, name, sizeof name);
    io.track_temp(role, dir_, t.name);
    // Locked from its creation, so that no other run takes it for stale. One
    // that took it in the moment before the lock has it, or has removed it:
    // then the name is left to it and another one tried.
    struct stat mine, now;
    const bool locked = ::flock(t.fd, LOCK_EX | LOCK_NB) == 0 || no_locks_here(errno);
    if (!locked || ::fstat(t.fd, &mine) != 0 || ::fstatat(dir_, t.name, &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        !same_file(mine, now)) {
      t.name[0] = '\0';
      io.track_temp(role, dir_, nullptr);
      close_fd(t.fd);
    }
  }
  if (t.name[0] == '\0') ::flock(t.fd, LOCK_EX | LOCK_NB);

  return {};
}

TargetResult TargetFile::write_temp(TempRole role, std::string_view contents, bool metadata, mode_t mode,
                                    FileIo& io) {
  io_ = &io;
  if (!cleaned_) {
    remove_stale_temps(dir_);
    cleaned_ = true;
  }
  if (TargetResult r = open_temp(role, io); r.status != TargetStatus::ok) return r;
  Temp& t = temp(role);
  auto fail = [&](int error) {
    remove_temp(role, io);
    return TargetResult{TargetStatus::cannot_write, error, {}};
  };
  if (!write_all(contents, [&](const char* p, size_t n) { return io.write(t.fd, p, n); })) return fail(errno);
  if (metadata) {
    // The owner first: a change of owner clears the setuid and setgid bits
    // and file capabilities, which the attributes and the mode then bring
    // back. Keeping the owner needs privileges; the file keeps the caller's
    // then.
    [[maybe_unused]] const bool kept = ::fchown(t.fd, st_.st_uid, st_.st_gid) == 0 ||
                                       ::fchown(t.fd, static_cast<uid_t>(-1), st_.st_gid) == 0;
    if (TargetResult r = copy_xattrs(t.fd); r.status != TargetStatus::ok) {
      remove_temp(role, io);
      return r;
    }
  }
  // The mode last: it sets the group bits, which with an ACL are its mask.
  if (::fchmod(t.fd, mode) != 0) return fail(errno);
  if (io.sync(t.fd) != 0) return fail(errno);
  return {};
}

TargetResult TargetFile::copy_xattrs(int to) {
  // The new file gets exactly the old one's attributes (ACLs among them).
  auto lost = [](const std::string& name, int error) { return TargetResult{TargetStatus::attribute, error, name}; };
  // Said once, though the backup and the new file both lack it.
  auto not_kept = [&](const std::string& name, int error) {
    if (std::none_of(not_kept_.begin(), not_kept_.end(), [&](const auto& n) { return n.first == name; }))
      not_kept_.emplace_back(name, error);
  };
  std::vector<std::string> wanted, present;
  if (!xattr_names(fd_, wanted)) return lost("", errno);
  if (!xattr_names(to, present)) return lost("", errno);
  for (const std::string& name : present)
    if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && ::fremovexattr(to, name.c_str()) != 0 &&
        errno != ENODATA) {
      if (!may_skip(name, errno)) return lost(name, errno);
      not_kept(name, errno);
    }
  std::vector<char> value;
  for (const std::string& name : wanted) {
    ssize_t size = ::fgetxattr(fd_, name.c_str(), nullptr, 0);
    if (size >= 0) {
      value.resize(static_cast<size_t>(size));
      size = ::fgetxattr(fd_, name.c_str(), value.data(), value.size());
    }
    if (size < 0) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return lost(name, errno);
    }
    if (::fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size), 0) == 0) continue;
    if (!may_skip(name, errno)) return lost(name, errno);
    not_kept(name, errno);
  }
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

TargetResult TargetFile::keep_backup(std::string_view old, const Commit& commit) {
  const std::string name = base_ + "~";
  if (commit.guarded) {
    // NAME~ is replaced, never written into; but neither the name nor the
    // file it leads to may be one the run read.
    for (const int follow : {AT_SYMLINK_NOFOLLOW, 0}) {
      struct stat there;
      if (::fstatat(dir_, name.c_str(), &there, follow) != 0) continue;
      if (const std::string* what = commit.guarded->file({there.st_dev, there.st_ino}))
        return {TargetStatus::guarded, 0, *what};
    }
  }
  const TargetResult r = write_temp(TempRole::backup, old, true, st_.st_mode & 07777, commit.io);
  if (r.status == TargetStatus::attribute) return r;
  if (r.status != TargetStatus::ok) return {TargetStatus::no_backup, r.error, {}};
  if (const int error = move_temp(TempRole::backup, name, true, commit.io))
    return {TargetStatus::no_backup, error, {}};
  return {};
}

int TargetFile::move_temp(TempRole role, const std::string& name, bool over, FileIo& io) {
  SignalsBlocked blocked;
  Temp& t = temp(role);
  if (t.name[0] == '\0') {
    // An unnamed file: linked under its final name where nothing may be
    // replaced (the link fails where the name exists), else under a
    // temporary name for the rename.
    const std::string proc = "/proc/self/fd/" + std::to_string(t.fd);
    if (!over) {
      const int linked = ::linkat(AT_FDCWD, proc.c_str(), dir_, name.c_str(), AT_SYMLINK_FOLLOW);
      const int error = errno;
      remove_temp(role, io);
      return linked == 0 ? 0 : error;
    }
    for (int attempt = 0;; ++attempt) {
      char temporary[16];
      temp_name(temporary);
      if (::linkat(AT_FDCWD, proc.c_str(), dir_, temporary, AT_SYMLINK_FOLLOW) == 0) {
        std::memcpy(t.name, temporary, sizeof temporary);
        io.track_temp(role, dir_, t.name);
        break;
      }
      if (errno != EEXIST || attempt == 100) {
        const int error = errno;
        remove_temp(role, io);
        return error;
      }
    }
  }
  int moved;
  if (over) {
    moved = ::renameat(dir_, t.name, dir_, name.c_str());
  } else {
    // No other creator's file is replaced: the rename fails where the name
    // exists. Where the file system cannot rename so, a hard link does the
    // same.
    moved = ::renameat2(dir_, t.name, dir_, name.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
      moved = ::linkat(dir_, t.name, dir_, name.c_str(), 0);
      if (moved == 0) ::unlinkat(dir_, t.name, 0);
    }
  }
  if (moved != 0) {
    const int error = errno;
    remove_temp(role, io);
    return error;
  }
  t.name[0] = '\0';
  io.track_temp(role, dir_, nullptr);
  close_fd(t.fd);
  return 0;
}

TargetResult TargetFile::replace(std::string_view contents, const Commit& commit) {
  FileIo& io = commit.io;
  if (TargetResult r = write_temp(TempRole::image, contents, true, st_.st_mode & 07777, io);
      r.status != TargetStatus::ok)
    return r;
  auto fail = [&](TargetResult r) {
    remove_temp(TempRole::image, io);
    return r;
  };
  if (!commit.may_commit()) return fail({TargetStatus::aborted, 0, {}});
  // The backup comes last before the rename, once nothing else can fail
  // but the rename: a run that stops before it keeps the last NAME~.
  if (TargetResult r = still_there(); r.status != TargetStatus::ok) return fail(r);
  if (commit.backup) {
    std::string old;
    if (TargetResult r = read_all(old); r.status != TargetStatus::ok)
      return fail({TargetStatus::no_backup, r.error, {}});
    if (TargetResult r = keep_backup(old, commit); r.status != TargetStatus::ok) return fail(r);
  }
  // From here a signal that ends the run waits for the image to be in place.
  SignalHold local;
  SignalHold& hold = commit.hold ? *commit.hold : local;
  hold.hold();
  if (TargetResult r = still_there(); r.status != TargetStatus::ok) return fail(r);
  if (const int error = move_temp(TempRole::image, base_, true, io)) return {TargetStatus::cannot_write, error, {}};
  // The new name survives a crash only once the directory is on the disk
  // too. The image is in place by now whatever this returns.
  io.sync(dir_);
  return {};
}

TargetResult TargetFile::overwrite(std::string_view contents, const Commit& commit) {
  FileIo& io = commit.io;
  io_ = &io;
  const int fd = writable_;
  std::string old;
  if (TargetResult r = read_all(old); r.status != TargetStatus::ok) return r;
  if (!commit.may_commit()) return {TargetStatus::aborted, 0, {}};
  if (commit.backup)
    if (TargetResult r = keep_backup(old, commit); r.status != TargetStatus::ok) return r;

  // A signal that ends the run waits until the new bytes are complete, or
  // the old ones back.
  SignalHold local;
  SignalHold& hold = commit.hold ? *commit.hold : local;
  hold.hold();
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
  return {restored ? TargetStatus::cannot_write : TargetStatus::not_restored, error, {}};
}

TargetResult TargetFile::create(const std::string& path, mode_t mode, std::string_view contents,
                                const Commit& commit) {
  if (!open_directory_of(path)) return failure(TargetStatus::cannot_open);
  if (TargetResult r = write_temp(TempRole::image, contents, false, mode, commit.io); r.status != TargetStatus::ok)
    return r;
  if (!commit.may_commit()) {
    remove_temp(TempRole::image, commit.io);
    return {TargetStatus::aborted, 0, {}};
  }
  SignalHold local;
  (commit.hold ? *commit.hold : local).hold();
  if (const int error = move_temp(TempRole::image, base_, false, commit.io))
    return {error == EEXIST ? TargetStatus::changed : TargetStatus::cannot_write, error, {}};
  commit.io.sync(dir_);
  return {};
}

EntryId entry_of(const std::string& path) {
  struct stat d {};
  ::stat(directory_of(path).c_str(), &d);
  return {{d.st_dev, d.st_ino}, name_in_directory(path)};
}

namespace {

// Whether the regular file `name` in `dir`, which fstatat found as `st`,
// has a head that `check` matches; read through a descriptor of that very
// file, never following a link nor waiting for one that is not regular.
bool head_matches(int dir, const std::string& name, const struct stat& st, const HeadCheck& check) {
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat now;
  std::string head(check.size, '\0');
  const bool read = ::fstat(fd, &now) == 0 && same_file(st, now) &&
                    read_from_start(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size());
  ::close(fd);
  return read && check.matches(head);
}

}  // namespace

TargetResult write_beside(const std::string& path, std::string_view contents, const Guarded& guarded, FileIo& io,
                          TempRole role, const HeadRefusal* refused) {
  TargetFile file;
  if (!file.open_directory_of(path)) return failure(TargetStatus::cannot_open);
  const std::string& name = file.base_;
  if (name.empty() || name == "." || name == "..") return failure(TargetStatus::not_regular, EISDIR);
  if (const std::string* what = guarded.entry(file.entry())) return {TargetStatus::guarded, 0, *what};
  mode_t mode = 0666;
  struct stat st;
  if (::fstatat(file.dir_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(st.st_mode)) return failure(TargetStatus::not_regular, 0);
    if (const std::string* what = guarded.file({st.st_dev, st.st_ino})) return {TargetStatus::guarded, 0, *what};
    if (refused && head_matches(file.dir_, name, st, refused->head)) return {TargetStatus::guarded, 0, refused->words};
    mode = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    return failure(TargetStatus::cannot_open);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  if (TargetResult r = file.write_temp(role, contents, false, mode, io); r.status != TargetStatus::ok) return r;
  if (const int error = file.move_temp(role, name, true, io)) return {TargetStatus::cannot_write, error, {}};
  io.sync(file.dir_);
  return {};
}

}  // namespace zel
