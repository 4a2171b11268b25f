#include "reader/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/write_all.h"

namespace zel {

namespace {

class FdSource : public ByteSource {
 public:
  // Reads `fd` from its start when `positioned`, else from where it stands.
  FdSource(int fd, bool owned, bool positioned) : fd_(fd), owned_(owned), positioned_(positioned) {}
  ~FdSource() override {
    if (owned_) ::close(fd_);
  }
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;
  ssize_t read(char* data, size_t size) override {
    for (;;) {
      ssize_t n = positioned_ ? ::pread(fd_, data, size, offset_) : ::read(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) offset_ += n;
      return n;
    }
  }

 private:
  int fd_;
  bool owned_, positioned_;
  off_t offset_ = 0;
};

// A file whose reading already failed: every read fails with that reason.
class FailedSource : public ByteSource {
 public:
  explicit FailedSource(int error) : error_(error) {}
  ssize_t read(char*, size_t) override {
    errno = error_;
    return -1;
  }

 private:
  int error_;
};

class StringSource : public ByteSource {
 public:
  explicit StringSource(const std::string& s) : s_(s) {}
  ssize_t read(char* data, size_t size) override {
    size_t n = std::min(size, s_.size() - pos_);
    std::memcpy(data, s_.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

 private:
  const std::string& s_;
  size_t pos_ = 0;
};

// An unlinked file for the bytes of a pipe or device, in TMPDIR or /tmp.
int make_spool_file() {
  const char* dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  int fd = ::open(dir, O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd >= 0 || errno == ENOMEM) return fd;
  // Without O_TMPFILE: a named file, unlinked at once.
  std::string name = std::string(dir) + "/.zelcust-spool-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

// What a later open of a file that was read once gets: its kept bytes, or
// the reason they could not be kept.
std::unique_ptr<ByteSource> kept_source(int fd, int error) {
  if (fd < 0) return std::make_unique<FailedSource>(error);
  return std::make_unique<FdSource>(fd, false, true);
}

}  // namespace

DiskFiles::~DiskFiles() {
  for (const Spool& s : spools_)
    if (s.fd >= 0) ::close(s.fd);
}

const DiskFiles::Spool& DiskFiles::spool(int fd, dev_t dev, ino_t ino) {
  Spool s{dev, ino, make_spool_file(), 0};
  if (s.fd < 0) s.error = errno;
  std::vector<char> buf(65536);
  uint64_t total = 0;
  while (s.fd >= 0) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    int failure = 0;
    if (n < 0)
      failure = errno;
    else if (total + static_cast<uint64_t>(n) > spool_limit_)
      failure = EFBIG;
    else if (!write_all({buf.data(), static_cast<size_t>(n)},
                        [&](const char* p, size_t size) { return ::write(s.fd, p, size); }))
      failure = errno;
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

std::unique_ptr<ByteSource> DiskFiles::open(const std::string& name, int& error) {
  struct stat st;
  if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // Read once already: its kept bytes, without opening it again.
    for (const Spool& s : spools_)
      if (s.dev == st.st_dev && s.ino == st.st_ino) return kept_source(s.fd, s.error);
  }
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return nullptr;
  }
  if (S_ISREG(st.st_mode)) return std::make_unique<FdSource>(fd, true, false);
  const Spool& s = spool(fd, st.st_dev, st.st_ino);
  ::close(fd);
  return kept_source(s.fd, s.error);
}

std::unique_ptr<ByteSource> MemoryFiles::open(const std::string& name, int& error) {
  auto it = files_.find(name);
  if (it == files_.end()) {
    error = ENOENT;
    return nullptr;
  }
  return std::make_unique<StringSource>(it->second);
}

}  // namespace zel
