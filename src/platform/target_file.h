// SPDX-License-Identifier: MIT
// The target file: the check of its head and its replacement by new contents.
// A replacement either puts the complete new file in place or leaves the old
// one as it was; the target is never rewritten in place. The same rules write
// the dependency file beside it. What the head must hold is the caller's:
// this layer knows the disk, not the format.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zel {

// The identity of a file on the disk.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

// A name in a folder, whatever file it leads to.
struct EntryId {
  FileId dir;
  std::string name;
  bool operator==(const EntryId&) const = default;
};

// What a file the run writes must never be nor replace: the files it read,
// the program file it starts from, the one it writes and that one's backup.
// Each comes with the words that name it in a message.
struct Guarded {
  std::vector<std::pair<FileId, std::string>> files;
  std::vector<std::pair<EntryId, std::string>> entries;
  // The words for the guarded file or name, or null.
  const std::string* file(FileId id) const;
  const std::string* entry(const EntryId& id) const;
};

// The signals that end a run, whose handler removes the temporary files:
// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
// SIGPROF and the real-time ones.
sigset_t ending_signals();

// Holds the ending signals off from hold() until release(), so that a
// signal that comes while the new bytes land ends the run only once they are
// complete. Released when it goes.
class SignalHold {
 public:
  SignalHold() = default;
  ~SignalHold() { release(); }
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
  void hold();
  // An ending signal that came while held and ends the process once
  // released (one the process ignores does not count), or 0.
  int pending() const;
  void release();

 private:
  bool held_ = false;
  sigset_t old_{};
};

// Which temporary file the run has: the new program file, the backup, the
// dependency file.
enum class TempRole { image, backup, depfile };
inline constexpr int kTempRoles = 3;

// The system calls through which the new contents are written; tests replace
// them to make a write fail half-way, a temporary file impossible, or the
// target change under the run.
class FileIo {
 public:
  virtual ~FileIo() = default;
  virtual ssize_t write(int fd, const void* data, size_t size);
  // Creates a temporary file in the directory `dir` and returns its
  // descriptor, or -1 with errno set: with `name` null, a file without a
  // name (EOPNOTSUPP or EISDIR where the file system has none of those);
  // else the file `name`, exclusively.
  virtual int create_temp(int dir, const char* name);
  // Puts the written bytes (or a directory's entries) on the disk.
  virtual int sync(int fd);
  // Told each temporary name while it exists (`name` null once it is gone),
  // always with the ending signals blocked, so that a handler of those
  // signals may remove it.
  virtual void track_temp(TempRole /*role*/, int /*dir*/, const char* /*name*/) {}
};

enum class TargetStatus {
  ok,
  cannot_open,     // missing, unreadable, read-only, a link that cannot be followed
  not_regular,     // a directory, a FIFO, a device; for a file written new, also a link
  wrong_version,   // shorter than the head, or no version mark
  no_temp_file,    // no temporary file can be made beside it
  cannot_write,    // a write, the sync, the close or the rename failed
  changed,         // the name leads to another file than the one checked
                   // (or, for a new file, a file of that name has come)
  aborted,         // the caller's last check before the rename said no
  no_backup,       // the old bytes could not be kept as NAME~
  not_restored,    // in place: a write failed and the old bytes could not
                   // be put back; the file is damaged
  busy,            // another run holds the file's lock for longer than the wait
  guarded,         // the file or name is one the run must not write (`detail`)
  dangling,        // a symbolic link to a file that does not exist
  attribute,       // an extended attribute could not be kept (`detail`)
};

struct TargetResult {
  TargetStatus status = TargetStatus::ok;
  int error = 0;       // the system's errno, where there is one
  std::string detail;  // the guarded file's words, or the attribute's name
};

// How a target is opened: to be read only (the base of --output), to be
// replaced by rename, or to be written in place.
enum class Access { read, replace, in_place };

// What the first bytes of a target must be: how many are read, and whether
// they are those of the right file.
struct HeadCheck {
  size_t size = 0;
  bool (*matches)(std::string_view head) = nullptr;
};

// A file write_beside must not replace: one whose head `head` matches, said
// as `words`.
struct HeadRefusal {
  HeadCheck head;
  std::string words;
};

// How long a run waits for another run's lock on the program file.
inline constexpr int kLockWaitMs = 5000;

// What a replacement needs besides the new bytes.
struct Commit {
  FileIo& io;
  // Runs once the new bytes are on the disk, before the backup and the
  // rename; false: nothing changes.
  std::function<bool()> may_commit = [] { return true; };
  bool backup = false;  // keep the old bytes as NAME~ first
  // What the backup must not replace.
  const Guarded* guarded = nullptr;
  // Engaged just before the new bytes land and left engaged; none: the
  // signals are held only while they land.
  SignalHold* hold = nullptr;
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
  // takes its lock (shared, or exclusive in place; waits at most
  // kLockWaitMs), checks that the name still leads to the file opened,
  // reads the head and checks it and, unless only read, that the file may be
  // written. A file shorter than the head counts as a wrong version; a file
  // marked read-only (no write permission bit, whoever runs the program)
  // counts as one that cannot be opened. The lock is held until the object
  // goes.
  TargetResult open(const std::string& path, const HeadCheck& check, Access access = Access::replace);
  // Told once when open has to wait for another run's lock.
  void on_lock_wait(std::function<void()> told) { on_lock_wait_ = std::move(told); }

  // The head as read and checked.
  std::string_view head() const { return head_; }
  // The number of names the file has; only the one named is replaced.
  nlink_t links() const { return st_.st_nlink; }
  // The permission bits of the opened file.
  mode_t mode() const { return st_.st_mode & 07777; }
  FileId id() const { return {st_.st_dev, st_.st_ino}; }
  EntryId entry() const;
  EntryId backup_entry() const;
  // The attributes of the old file that the new one could not be given (a
  // `security.` or `trusted.` one the caller may not set), with the reason.
  const std::vector<std::pair<std::string, int>>& attributes_not_kept() const { return not_kept_; }

  // Writes `contents` to a new temporary file beside the target with the
  // target's owner, group, mode bits and extended attributes, syncs it, asks
  // `may_commit`, makes the backup, checks that the name still leads to the
  // opened file, renames the new file over it and syncs the directory. Every
  // call is checked; on any failure the temporary files are removed and the
  // target (and a backup not yet made) is unchanged.
  TargetResult replace(std::string_view contents, const Commit& commit);

  // Writes `contents` over the target's own bytes (a target opened in
  // place), for a file in a directory that cannot be written: under the
  // exclusive lock, keeps the old bytes in memory, asks `may_commit`, makes
  // the backup, writes the new bytes from the start without truncating
  // first, then truncates and syncs. When a write fails, the old bytes go
  // back (they fit in the old blocks) with the old length. Not atomic: a
  // crash half-way damages the file.
  TargetResult overwrite(std::string_view contents, const Commit& commit);

  // Creates the new file `path` (which must not exist; no link is followed)
  // with `contents` and the permission bits `mode`, the same way as replace
  // writes a file: complete or not at all. A file of that name that comes
  // in the meantime is left alone (status changed).
  TargetResult create(const std::string& path, mode_t mode, std::string_view contents, const Commit& commit);

 private:
  friend TargetResult write_beside(const std::string& path, std::string_view contents, const Guarded& guarded,
                                   FileIo& io, TempRole role, const HeadRefusal* refused);
  // Sets base_ and opens dir_ for the file `path`.
  bool open_directory_of(const std::string& path);
  TargetResult lock(Access access);
  // The new file in a temporary file of `role`, its descriptor kept (and
  // locked) in temp_fd_; with `metadata`, the old file's owner and
  // attributes.
  // The temporary file of `role` in dir_, open for writing and locked.
  TargetResult open_temp(TempRole role, FileIo& io);
  TargetResult write_temp(TempRole role, std::string_view contents, bool metadata, mode_t mode, FileIo& io);
  // Gives the temporary file of `role` the name `name` in dir_, `over` a
  // file of that name or never over one; on failure removes it. 0, or the
  // errno.
  int move_temp(TempRole role, const std::string& name, bool over, FileIo& io);
  // Keeps `old`, the file's bytes, as NAME~ beside it.
  TargetResult keep_backup(std::string_view old, const Commit& commit);
  TargetResult read_all(std::string& bytes);
  // Whether the name still leads to the opened file.
  TargetResult still_there() const;
  TargetResult copy_xattrs(int to);
  void remove_temp(TempRole role, FileIo& io);

  struct Temp {
    int fd = -1;
    char name[16] = {};  // its name in dir_ while it has one
  };
  Temp& temp(TempRole role) { return temps_[static_cast<int>(role)]; }

  int dir_ = -1;
  int fd_ = -1;
  int writable_ = -1;  // the same file, open for writing
  std::string base_;   // the target's name in dir_
  struct stat st_ {};
  std::string head_;
  std::array<Temp, kTempRoles> temps_{};
  FileIo* io_ = nullptr;  // the calls that made them
  bool cleaned_ = false;  // stale temporary files looked for in dir_
  std::vector<std::pair<std::string, int>> not_kept_;
  std::function<void()> on_lock_wait_;
};

// The name `path` in its folder (the folder's identity and the last part of
// the path), whether or not it exists; a folder that cannot be looked at has
// the identity 0.
EntryId entry_of(const std::string& path);

// Writes `contents` as the file `path`, as a program file is replaced: its
// folder is opened once, an existing name that is a link or not a regular
// file is refused and never replaced, as are the guarded names and files,
// and the new file is renamed into place through the folder. A new file gets
// the mode 0666 less the umask, an existing one keeps its mode. An existing
// file that `refused` describes (one of ZEL's program files) is refused too.
TargetResult write_beside(const std::string& path, std::string_view contents, const Guarded& guarded, FileIo& io,
                          TempRole role = TempRole::depfile, const HeadRefusal* refused = nullptr);

}  // namespace zel
