// SPDX-License-Identifier: MIT
// The file seam of the reader: configuration files are opened by name
// through a FileOpener, the disk (platform/disk_files.h) or memory (tests,
// the fuzzer, zeldump's self-check), and read as raw bytes.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zel {

// The most bytes kept of a configuration file that is not a regular one
// (a pipe, a device), which pass 2 reads again.
inline constexpr uint64_t kSpoolLimit = uint64_t{256} << 20;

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
  // Another file that the name fits, which the order of the lookup passed
  // over: one beside the including file when the working folder had one.
  std::string shadowed;
};

// The bytes of a source read whole, and how its reading ended: served as the
// source would have served them.
class KeptBytes : public ByteSource {
 public:
  // Reads `from` to its end or its first failure.
  explicit KeptBytes(ByteSource& from);
  ssize_t read(char* data, size_t size) override;
  std::string failure() const override { return failure_; }
  std::string_view bytes() const { return bytes_; }

 private:
  std::string bytes_;
  size_t pos_ = 0;
  int error_ = 0;  // served once the bytes are
  std::string failure_;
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
  // Folders where an #include looks last, in this order, where the opener
  // has folders.
  virtual void include_from(std::vector<std::string> /*folders*/) {}
  // From now on a relative name is opened from `folder` in place of the
  // working folder (empty: the working folder), where the opener has
  // folders.
  virtual void work_in(std::string /*folder*/) {}
};

// Serves files from memory.
// A file's path as a URI reference: each byte but the unreserved ones and
// '/' percent-encoded, an absolute path as a file: URI.
std::string uri_of_path(std::string_view path);

class MemoryFiles : public FileOpener {
 public:
  void add(const std::string& name, std::string contents) { files_[name] = std::move(contents); }
  OpenedFile open(const std::string& name, const std::string* including_file) override;

 private:
  std::map<std::string, std::string> files_;
};

}  // namespace zel
