// The file-system seam of the reader: configuration files are opened by
// name through a FileOpener, the disk or memory (tests, the fuzzer, zeldump's
// self-check), and read as raw bytes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zel {

// Raw bytes of one open file.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes; 0 at the end of the file, -1 with errno set
  // when the file cannot be read.
  virtual ssize_t read(char* data, size_t size) = 0;
};

class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // The file's bytes, or null with `error` set to the system's reason when
  // it cannot be opened (ENOMEM: no memory for it).
  virtual std::unique_ptr<ByteSource> open(const std::string& name, int& error) = 0;
};

// The most a file that is not a regular one (a pipe, a FIFO, a device) may
// hold; it is read once and kept for the next pass.
inline constexpr uint64_t kSpoolLimit = uint64_t{256} << 20;

// Opens files on disk, by the name as written, relative to the working
// directory. A directory cannot be opened. A file that is not a regular one
// can be read only once: its bytes go to an unlinked temporary file at the
// first open (memory stays flat whatever its size), and every later open of
// it reads them from there. Beyond `spool_limit` bytes its reads fail with
// EFBIG.
class DiskFiles : public FileOpener {
 public:
  explicit DiskFiles(uint64_t spool_limit = kSpoolLimit) : spool_limit_(spool_limit) {}
  ~DiskFiles() override;
  DiskFiles(const DiskFiles&) = delete;
  DiskFiles& operator=(const DiskFiles&) = delete;
  std::unique_ptr<ByteSource> open(const std::string& name, int& error) override;

 private:
  struct Spool {
    dev_t dev;
    ino_t ino;
    int fd;     // the kept bytes, or -1 when they could not be kept
    int error;  // then why
  };
  const Spool& spool(int fd, dev_t dev, ino_t ino);

  uint64_t spool_limit_;
  std::vector<Spool> spools_;
};

// Serves files from memory.
class MemoryFiles : public FileOpener {
 public:
  void add(const std::string& name, std::string contents) { files_[name] = std::move(contents); }
  std::unique_ptr<ByteSource> open(const std::string& name, int& error) override;

 private:
  std::map<std::string, std::string> files_;
};

}  // namespace zel
