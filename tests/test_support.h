// SPDX-License-Identifier: MIT
// Helpers shared by the tests: a stand-in program file, temporary
// directories and files, runs of the programs as the system sees them, and
// Shift_JIS conversions for readable expectations.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "image/image.h"
#include "platform/target_file.h"

namespace zel::test {

// ZEL's program file is not part of the project: a 463-byte head with the
// version mark at byte 428 stands in for it.
std::string standin_head();

// Fails every write once `budget` bytes have been written (disk full).
class FailingIo : public FileIo {
 public:
  explicit FailingIo(size_t budget) : budget_(budget) {}
  ssize_t write(int fd, const void* data, size_t size) override;

 private:
  size_t budget_;
};

// A directory that lives as long as the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& contents);

// "source:line:name" for every diagnostic line of console bytes, in order,
// the name being the error's in messages.def ("unknown_key").
std::vector<std::string> diagnostics_of(const std::string& output);

// Lines prefix + i + suffix for i from `first` up to `end`, one per line:
// numbered(">m", 0, 3) is ">m0\n>m1\n>m2\n".
std::string numbered(const std::string& prefix, int first, int end, const std::string& suffix = "");

// A run of a program of this project as the system sees it.
struct BinaryRun {
  int status;          // the shell's: 128 + the signal for a run killed by one
  std::string output;  // standard output
  std::string errors;  // standard error
};
// Runs `binary` with the shell words `args` in `dir`, in the C locale;
// `args` may end with redirections.
BinaryRun run_binary(const TempDir& dir, const std::string& args, const char* binary = ZELCUST_BINARY);
// Runs a shell command line in `dir`, in the C locale (LC_ALL=C, and
// neither LANGUAGE nor ZELCUST_CHARSET nor ZELCUST_LANG) unless it sets
// another.
BinaryRun run_shell(const TempDir& dir, const std::string& command);

// The zelcust binary quoted for a shell command line.
extern const std::string kZelcust;
// strace, with what a sanitizer build needs under it: LeakSanitizer cannot
// work under ptrace.
extern const std::string kStrace;
// Whether the machine has the tool.
bool have(const std::string& tool);
// The temporary files that zelcust left in a directory.
std::vector<std::string> leftovers(const std::string& dir);

// The bundled example (zel.cfg with keys.cfg) and a fresh stand-in target,
// in a directory that everyone may read.
struct Example {
  TempDir dir;
  std::string old = standin_head() + "old image";
  Example();
  std::string target() const { return read_file(dir.file("zel.com")); }
  // What the example compiles into, from a clean run.
  std::string image() const;
};

// An access ACL in the system's stored form (the value of
// system.posix_acl_access): version 2, then the (tag, perm, id) entries in
// tag order. kAclNoId stands for the entries that name no one.
inline constexpr uint32_t kAclNoId = UINT32_MAX;
std::string acl(std::initializer_list<std::array<uint32_t, 3>> entries);
// One in which user 65534 may read and write, the owning group read, and
// others nothing.
std::string acl_for_nobody();

// Console bytes (Shift_JIS) as UTF-8, for readable expectations.
std::string utf8(const std::string& sjis);
// UTF-8 text as Shift_JIS bytes.
std::string sjis_of(const std::string& utf8);

}  // namespace zel::test

