// SPDX-License-Identifier: MIT
// The configuration files on the disk, behind the reader's file seam.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"

namespace zel {

// The most a file that is not a regular one (a pipe, a FIFO, a device) may
// hold; it is read once and kept for the next pass.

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
  // Folders where an #include looks last, in this order, after the working
  // folder and the including file's own.
  void include_from(std::vector<std::string> folders) override { include_dirs_ = std::move(folders); }
  // A language server compiles each configuration from its own folder.
  void work_in(std::string folder) override { work_folder_ = std::move(folder); }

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
  std::vector<std::string> include_dirs_;
  std::string work_folder_;
};

}  // namespace zel
