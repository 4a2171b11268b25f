// The target file: the check of its head and its replacement by new contents.
// A replacement either puts the complete new file in place or leaves the old
// one as it was; the target is never rewritten in place.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "image/layout.h"

namespace zel {

// The system calls through which the new contents are written; tests replace
// them to make a write fail half-way, a temporary file impossible, or the
// target change under the run.
class FileIo {
 public:
  virtual ~FileIo() = default;
  virtual ssize_t write(int fd, const void* data, size_t size);
  // Creates the file `name` in the directory `dir`, exclusively, and returns
  // its descriptor, or -1 with errno set.
  virtual int create_temp(int dir, const char* name);
  // Puts the written bytes (or a directory's entries) on the disk.
  virtual int sync(int fd);
  // Told the temporary file while it exists (`name` null once it is gone),
  // always with SIGINT, SIGTERM and SIGHUP blocked, so that a handler of
  // those signals may remove it.
  virtual void track_temp(int /*dir*/, const char* /*name*/) {}
};

enum class TargetStatus {
  ok,
  cannot_open,     // missing, unreadable, read-only, a link that cannot be followed
  not_regular,     // a directory, a FIFO, a device
  wrong_version,   // shorter than the head, or no version mark
  no_temp_file,    // no temporary file can be made beside it
  cannot_write,    // a write, the sync, the close or the rename failed
  changed,         // the name leads to another file than the one checked
                   // (or, for a new file, a file of that name has come)
  aborted,         // the caller's last check before the rename said no
  no_backup,       // the old bytes could not be kept as NAME~
  not_restored,    // in place: a write failed and the old bytes could not
                   // be put back; the file is damaged
};

struct TargetResult {
  TargetStatus status = TargetStatus::ok;
  int error = 0;  // the system's errno, where there is one
};

// One target file, resolved and opened once: symbolic links are followed to
// the file they name, which is checked, and later replaced, through the same
// directory and the same descriptor.
class TargetFile {
 public:
  TargetFile() = default;
  ~TargetFile();
  TargetFile(const TargetFile&) = delete;
  TargetFile& operator=(const TargetFile&) = delete;

  // Opens the target, refuses anything but a regular file without blocking,
  // reads the preserved head and checks the version mark and, when
  // `to_write`, that the file may be written. A file shorter than the head
  // counts as a wrong version; a file marked read-only (no write permission
  // bit, whoever runs the program) counts as one that cannot be opened.
  TargetResult open(const std::string& path, bool to_write = true);

  const std::array<uint8_t, kHeadSize>& head() const { return head_; }
  // The number of names the file has; only the one named is replaced.
  nlink_t links() const { return st_.st_nlink; }
  // The permission bits of the opened file.
  mode_t mode() const { return st_.st_mode & 07777; }

  // Writes `contents` to a new temporary file beside the target with the
  // target's owner, group, mode bits and extended attributes, syncs it, asks
  // `may_commit`, checks that the name still leads to the opened file, renames
  // the new file over it and syncs the directory. Every call is checked; on
  // any failure the temporary file is removed and the target is unchanged.
  // With `backup`, the old bytes are first kept as NAME~ the same way (a
  // backup that fails ends the run before anything else is written).
  TargetResult replace(std::string_view contents, const std::function<bool()>& may_commit, FileIo& io,
                       bool backup = false);

  // Writes `contents` over the target's own bytes (a target opened to be
  // written, through the descriptor that open checked), for a file in a
  // directory that cannot be written: holds an exclusive flock against other
  // runs, keeps the old bytes in memory, asks `may_commit`, writes the new
  // bytes from the start without truncating first, then truncates and syncs.
  // When a write fails, the old bytes go back (they fit in the old blocks)
  // with the old length. Not atomic: a crash half-way damages the file.
  TargetResult overwrite(std::string_view contents, const std::function<bool()>& may_commit, FileIo& io,
                         bool backup = false);

  // Creates the new file `path` (which must not exist; no link is followed)
  // with `contents` and the permission bits `mode`, the same way as replace
  // writes a file: complete or not at all. A file of that name that comes
  // in the meantime is left alone (status changed).
  TargetResult create(const std::string& path, mode_t mode, std::string_view contents,
                      const std::function<bool()>& may_commit, FileIo& io);

 private:
  // Sets base_ and opens dir_ for the file `path`.
  bool open_directory_of(const std::string& path);
  TargetResult write_temp(std::string_view contents, bool metadata, mode_t mode, FileIo& io);
  // Renames the temporary file to `name` in dir_, `over` a file of that name
  // or never over one, with the signals held off; on failure removes it.
  // 0, or the errno.
  int move_temp(const std::string& name, bool over, FileIo& io);
  // Keeps `old`, the file's bytes, as NAME~ beside it.
  TargetResult keep_backup(std::string_view old, FileIo& io);
  TargetResult read_all(std::string& bytes);
  void remove_temp(FileIo& io);

  int dir_ = -1;
  int fd_ = -1;
  int writable_ = -1;  // the same file, open for writing
  std::string base_;  // the target's name in dir_
  struct stat st_ {};
  std::array<uint8_t, kHeadSize> head_{};
  char temp_[16] = {};    // the temporary file's name in dir_ while it exists
  FileIo* io_ = nullptr;  // the calls that made it
};

}  // namespace zel
