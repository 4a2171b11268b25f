// SPDX-License-Identifier: MIT
#include "platform/disk_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/write_all.h"
#include "platform/dos_names.h"

namespace zel {

namespace {

class FdSource : public ByteSource {
 public:
  // Reads `fd` from its start, whatever its offset.
  FdSource(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdSource() override {
    if (owned_) ::close(fd_);
  }
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;
  ssize_t read(char* data, size_t size) override {
    for (;;) {
      ssize_t n = ::pread(fd_, data, size, offset_);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) offset_ += n;
      return n;
    }
  }

 private:
  int fd_;
  bool owned_;
  off_t offset_ = 0;
};

// A file whose reading already failed: every read fails with that reason.
class FailedSource : public ByteSource {
 public:
  FailedSource(int error, std::string failure) : error_(error), failure_(std::move(failure)) {}
  ssize_t read(char*, size_t) override {
    errno = error_;
    return -1;
  }
  std::string failure() const override { return failure_; }

 private:
  int error_;
  std::string failure_;
};

// The folder for the bytes of a pipe or device: TMPDIR or /tmp.
const char* spool_dir() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

// An unlinked file for the bytes of a pipe or device.
int make_spool_file() {
  const char* dir = spool_dir();
  int fd = ::open(dir, O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd >= 0 || errno == ENOMEM) return fd;
  // Without O_TMPFILE: a named file, unlinked at once.
  std::string name = std::string(dir) + "/.zelcust-spool-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

// Why the bytes of a pipe or device cannot be read: where they go fails.
std::string kept_failure(int error) {
  if (error == ENOMEM) return {};  // no memory, which the run says as such
  return std::string("cannot keep its bytes in ") + spool_dir() + ": " + std::strerror(error);
}

// What a later open of a file that was read once gets: its kept bytes, or
// the reason they could not be kept.
std::unique_ptr<ByteSource> kept_source(int fd, int error, const std::string& failure) {
  if (fd < 0) return std::make_unique<FailedSource>(error, failure);
  return std::make_unique<FdSource>(fd, false);
}

}  // namespace

DiskFiles::~DiskFiles() {
  for (const Spool& s : spools_)
    if (s.fd >= 0) ::close(s.fd);
}

const DiskFiles::Spool& DiskFiles::spool(int fd, dev_t dev, ino_t ino) {
  Spool s{dev, ino, make_spool_file(), 0, {}};
  if (s.fd < 0) {
    s.error = errno;
    s.failure = kept_failure(s.error);
  }
  std::vector<char> buf(65536);
  uint64_t total = 0;
  while (s.fd >= 0) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // A descriptor left non-blocking (by a shell, or the program that
      // writes the pipe): wait until it has bytes or ends.
      struct pollfd ready = {fd, POLLIN, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
      n = -1;
    }
    if (n == 0) break;
    int failure = 0;
    if (n < 0)
      failure = errno;
    else if (total + static_cast<uint64_t>(n) > spool_limit_)
      failure = EFBIG;
    else if (!write_all({buf.data(), static_cast<size_t>(n)},
                        [&](const char* p, size_t size) { return ::write(s.fd, p, size); })) {
      failure = errno;
      s.failure = kept_failure(failure);
    }
    if (failure != 0) {
      s.error = failure;
      ::close(s.fd);
      s.fd = -1;
      break;
    }
    total += static_cast<uint64_t>(n);
  }
  spools_.push_back(s);
  return spools_.back();
}

const DiskFiles::Spool* DiskFiles::kept(const struct stat& st) const {
  for (const Spool& s : spools_)
    if (s.dev == st.st_dev && s.ino == st.st_ino) return &s;
  return nullptr;
}

OpenedFile DiskFiles::open_descriptor(int fd, std::string path, bool owned) {
  // Closed on every way out unless a regular file's source takes it.
  struct Descriptor {
    int fd;
    bool owned;
    ~Descriptor() {
      if (owned) ::close(fd);
    }
  } descriptor{fd, owned};
  OpenedFile opened;
  opened.path = std::move(path);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    opened.error = errno;
    return opened;
  }
  if (S_ISDIR(st.st_mode)) {
    opened.error = EISDIR;
    return opened;
  }
  opened.dev = st.st_dev;
  opened.ino = st.st_ino;
  if (S_ISREG(st.st_mode)) {
    // A descriptor of its own: the one opened, or a duplicate of one that
    // is not (standard input stays open for others).
    if (owned) {
      opened.bytes = std::make_unique<FdSource>(fd, true);
      descriptor.owned = false;  // the source closes it now
      return opened;
    }
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
      opened.error = errno;
      return opened;
    }
    opened.bytes = std::make_unique<FdSource>(own, true);
    return opened;
  }
  // Read once already: its kept bytes, without reading it again.
  const Spool* s = kept(st);
  if (!s) s = &spool(fd, st.st_dev, st.st_ino);
  opened.bytes = kept_source(s->fd, s->error, s->failure);
  return opened;
}

OpenedFile DiskFiles::open_as_written(const std::string& name) {
  // Only a pipe or device already read can be kept: with none, no look.
  struct stat st;
  if (!spools_.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    if (const Spool* s = kept(st)) {
      // A pipe or device read once already is not opened again: opening a
      // FIFO a second time would wait for a writer that is gone.
      OpenedFile opened;
      opened.bytes = kept_source(s->fd, s->error, s->failure);
      opened.path = name;
      opened.dev = st.st_dev;
      opened.ino = st.st_ino;
      return opened;
    }
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    OpenedFile failed;
    failed.path = name;
    failed.error = errno;
    return failed;
  }
  return open_descriptor(fd, name, true);
}

namespace {

// Whether an open has its answer: the file, or a reason other than that
// there is no such file.
bool settled(const OpenedFile& opened) {
  return opened.bytes || (opened.error != ENOENT && opened.error != ENOTDIR);
}

// The path of a file called `name` in the folder of `file`, for a relative
// name in a file that lies in another folder; empty where there is none.
std::string beside(const std::string* file, const std::string& name) {
  if (!file || name.starts_with('/')) return {};
  const size_t slash = file->rfind('/');
  return slash == std::string::npos ? std::string() : file->substr(0, slash + 1) + name;
}

// Whether `other` names an existing file that is not `opened`.
bool another_file(const std::string& other, const OpenedFile& opened) {
  struct stat st;
  return !other.empty() && ::stat(other.c_str(), &st) == 0 && (st.st_dev != opened.dev || st.st_ino != opened.ino);
}

}  // namespace

OpenedFile DiskFiles::open(const std::string& written, const std::string* including_file) {
  if (!including_file && stdin_name_ && written == *stdin_name_) return open_descriptor(STDIN_FILENO, written, false);
  // A relative name from the folder worked in; beside the including file
  // and in the include folders it stays as written.
  const std::string written_dos = with_slashes(written);
  const bool rooted = !work_folder_.empty() && !written_dos.starts_with('/');
  const std::string name = rooted ? work_folder_ + "/" + written : written;
  const std::string dos = rooted ? work_folder_ + "/" + written_dos : written_dos;
  OpenedFile opened = open_as_written(name);
  if (settled(opened)) {
    // Found in the working folder, which comes first; a file of that name
    // beside the including file is passed over, and is said.
    if (const std::string there = beside(including_file, written_dos); opened.bytes && another_file(there, opened))
      opened.shadowed = there;
    return opened;
  }
  // Not found as written: where DOS would look, then in the folders given.
  std::vector<std::string> places = {dos};
  if (std::string there = beside(including_file, written_dos); !there.empty()) places.push_back(std::move(there));
  if (including_file && !written_dos.starts_with('/'))
    for (const std::string& folder : include_dirs_) places.push_back(folder + "/" + written_dos);
  for (const std::string& place : places) {
    std::string found;
    if (!find_ignoring_case(place, found, opened.matches)) {
      if (!opened.matches.empty()) {
        opened.error = EEXIST;
        return opened;
      }
      continue;
    }
    OpenedFile there = open_as_written(found);
    // Beside the including file, under the name as written, is no DOS rule.
    there.as_dos = found != place || written_dos != written;
    if (settled(there)) return there;
  }
  return opened;  // not found: the first failure, for the name as written
}

}  // namespace zel
