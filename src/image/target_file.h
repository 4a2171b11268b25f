// The target file: the check of its head and its replacement by new contents.
// A replacement either puts the complete new file in place or leaves the old
// one as it was.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "image/layout.h"

namespace zel {

// The system calls through which the new contents are written; tests replace
// them to make a write fail half-way or a temporary file impossible.
class FileIo {
 public:
  virtual ~FileIo() = default;
  virtual ssize_t write(int fd, const void* data, size_t size);
  // Creates a unique file from the template (its last six characters are
  // XXXXXX) and returns its descriptor, or -1.
  virtual int make_temp(std::string& path_template);
  // Puts the written bytes on the disk before the rename makes them the
  // target.
  virtual int sync(int fd);
};

enum class TargetStatus { ok, cannot_open, wrong_version, cannot_write };

// Reads the preserved head and checks the version mark and that the target
// may be written. A file shorter than the head counts as a wrong version; a
// file marked read-only (no write permission bit, whoever runs the program)
// counts as one that cannot be opened.
TargetStatus read_target_head(const std::string& path, std::array<uint8_t, kHeadSize>& head);

// Writes `contents` to a temporary file beside the target (beside the file a
// symbolic link points to) with the target's permission bits, runs
// `before_commit`, and renames it over the target. Where no temporary file
// can be made there, rewrites the target in place. Every write, the flush and
// the close are checked; on failure the temporary file is removed.
TargetStatus replace_target(const std::string& path, std::string_view contents,
                            const std::function<void()>& before_commit, FileIo& io);

}  // namespace zel
