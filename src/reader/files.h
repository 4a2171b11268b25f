// The file-system seam of the reader: configuration files are opened by
// name through a FileOpener, the disk or memory (tests, the fuzzer, zeldump's
// self-check), and read as raw bytes.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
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
  // Why reads fail, where the errno alone would mislead (the bytes of a
  // pipe could not be kept in TMPDIR); empty otherwise.
  virtual std::string failure() const { return {}; }
};

// What opening a configuration file gives.
struct OpenedFile {
  std::unique_ptr<ByteSource> bytes;  // null when it cannot be opened
  std::string path;  // the name it was found under
  dev_t dev = 0;     // and its identity; 0 and 0 for a file in memory
  ino_t ino = 0;
  int error = 0;  // why it cannot be opened (ENOMEM: no memory for it)
  // The files that fit a name written in the wrong letter case, when more
  // than one does (error is then EEXIST).
  std::vector<std::string> matches;
  bool as_dos = false;  // found only as DOS would find it
};

class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // Opens the configuration file (`including_file` null) or a file that an
  // #include in `including_file` (the path it was found under) names.
  virtual OpenedFile open(const std::string& name, const std::string* including_file) = 0;
  // From now on the configuration file named `name` is standard input,
  // where the opener has one.
  virtual void read_stdin_as(const std::string& /*name*/) {}
};

// The most a file that is not a regular one (a pipe, a FIFO, a device) may
// hold; it is read once and kept for the next pass.
inline constexpr uint64_t kSpoolLimit = uint64_t{256} << 20;

// Opens files on disk. A name is first opened as written, relative to the
// working directory. Only where that finds no file is it read as DOS would:
// '\' separates the parts of a path and the letter case of a part does not
// count; and an #include name is then also looked up beside the file that
// includes it. A directory cannot be opened.
//
// A file that is not a regular one can be read only once: its bytes go to
// an unlinked temporary file at the first open (memory stays flat whatever
// its size), and every later open of it reads them from there. Beyond
// `spool_limit` bytes its reads fail with EFBIG.
class DiskFiles : public FileOpener {
 public:
  explicit DiskFiles(uint64_t spool_limit = kSpoolLimit) : spool_limit_(spool_limit) {}
  ~DiskFiles() override;
  DiskFiles(const DiskFiles&) = delete;
  DiskFiles& operator=(const DiskFiles&) = delete;
  OpenedFile open(const std::string& name, const std::string* including_file) override;

  void read_stdin_as(const std::string& name) override { stdin_name_ = name; }

 private:
  struct Spool {
    dev_t dev;
    ino_t ino;
    int fd;     // the kept bytes, or -1 when they could not be kept
    int error;  // then why
    std::string failure;  // and where the errno alone would mislead
  };
  const Spool& spool(int fd, dev_t dev, ino_t ino);
  // The kept bytes of the file, if it was read once already.
  const Spool* kept(const struct stat& st) const;
  OpenedFile open_as_written(const std::string& name);
  // The file open on `fd`; with `owned`, the descriptor is the file's
  // source's, or closed here.
  OpenedFile open_descriptor(int fd, std::string path, bool owned);

  uint64_t spool_limit_;
  std::vector<Spool> spools_;
  std::optional<std::string> stdin_name_;
};

// Serves files from memory.
class MemoryFiles : public FileOpener {
 public:
  void add(const std::string& name, std::string contents) { files_[name] = std::move(contents); }
  OpenedFile open(const std::string& name, const std::string* including_file) override;

 private:
  std::map<std::string, std::string> files_;
};

}  // namespace zel
