// SPDX-License-Identifier: MIT
#include "base/format.h"
#include "driver/writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "base/fault.h"
#include "base/messages.h"
#include "test_support.h"

namespace zel {
namespace {

using test::FailingIo;
using test::read_file;
using test::TempDir;
using test::write_file;

// The status of a stop of the writer, and the size of the image of tables
// that nothing has filled.
constexpr int kRefused = static_cast<int>(ExitStatus::target_failed);
const size_t kEmptyImageSize = image_file_size(text_sizes(Tables()));

struct Outcome {
  int status = 0;
  std::string output;
  std::string reason;  // the stop's reason from the system
  nlink_t links = 0;
};

// The text a stop carries, as the run prints it.
std::string text_of(const Fault& stop) {
  StringConsole out;
  if (stop.text) print(out, sjis(*stop.text), {Name{stop.word}});
  return out.text();
}

Outcome write_image(const std::string& target, FileIo& io, const Tables& tables = Tables()) {
  Outcome o;
  try {
    WriteOptions options;
    options.before_write = [&](nlink_t links) { o.links = links; };
    write_custom_image(target, tables, io, [] { return true; }, options);
  } catch (const Fault& stop) {
    o.status = static_cast<int>(stop.status);
    o.reason = stop.reason;
    o.output = text_of(stop);
  }
  return o;
}

Outcome write_image(const std::string& target) {
  FileIo io;
  return write_image(target, io);
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string cannot_open(const std::string& target) {
  return format(sjis(Text::kTargetCannotOpen), {target});
}

TEST(Writer, RefusesAWrongTargetAndLeavesItAsItWas) {
  std::string head = test::standin_head();
  std::string no_mark = head;
  no_mark[kVersionMarkOffset] = 'Z';
  std::string mark_elsewhere = std::string(kHeadSize, 'x');
  mark_elsewhere.replace(100, 6, "zev100");
  std::string upper = head;
  upper.replace(kVersionMarkOffset, 6, "ZEV100");
  const struct {
    const char* what;
    std::string contents;
  } cases[] = {
      {"no mark", no_mark + "tail"},
      {"mark elsewhere", mark_elsewhere},
      {"mark in other case", upper},
      {"shorter than the head", head.substr(0, 462)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string target = dir.file("zel.com");
    write_file(target, c.contents);
    Outcome o = write_image(target);
    EXPECT_EQ(o.status, kRefused);
    EXPECT_EQ(o.output, sjis(Text::kWrongVersion));
    EXPECT_EQ(read_file(target), c.contents);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"zel.com"});
  }
}

TEST(Writer, MissingTargetOrDirectoryCannotBeOpened) {
  TempDir dir;
  Outcome missing = write_image(dir.file("zel.com"));
  EXPECT_EQ(missing.status, kRefused);
  EXPECT_EQ(missing.output, cannot_open(dir.file("zel.com")));
  EXPECT_TRUE(entries(dir.path()).empty());  // never created

  std::filesystem::create_directory(dir.file("sub"));
  Outcome directory = write_image(dir.file("sub"));
  EXPECT_EQ(directory.status, kRefused);
  EXPECT_EQ(directory.output, cannot_open(dir.file("sub")));
}

TEST(Writer, ReadOnlyTargetIsNotReplaced) {
  TempDir dir;
  std::string target = dir.file("zel.com");
  write_file(target, test::standin_head());
  ::chmod(target.c_str(), 0444);
  Outcome o = write_image(target);
  EXPECT_EQ(o.status, kRefused);
  EXPECT_EQ(o.output, cannot_open(target));
  EXPECT_EQ(read_file(target), test::standin_head());
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"zel.com"});
}

TEST(Writer, WritesTheImageBesideAndKeepsPermissions) {
  TempDir dir;
  std::string target = dir.file("zel.com");
  write_file(target, test::standin_head() + std::string(50000, 'o'));  // longer than the image
  ::chmod(target.c_str(), 0640);
  Outcome first = write_image(target);
  EXPECT_EQ(first.status, 0) << first.output;
  std::string once = read_file(target);
  EXPECT_EQ(once.size(), kEmptyImageSize);
  EXPECT_EQ(once.find('o', kImageStart), std::string::npos);  // nothing of the old tail survives
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(write_image(target).status, 0);
  EXPECT_EQ(read_file(target), once);  // the same tables give the same bytes
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"zel.com"});
}

TEST(Writer, SymbolicLinkStaysAndItsFileIsReplaced) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("real"));
  std::string real = dir.file("real/zel.com");
  write_file(real, test::standin_head());
  std::string link = dir.file("zel.com");
  std::filesystem::create_symlink(real, link);
  Outcome o = write_image(link);
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_file(real).size(), kEmptyImageSize);
  EXPECT_EQ(entries(dir.file("real")), std::vector<std::string>{"zel.com"});
}

size_t open_descriptors() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST(Writer, FailedWriteLeavesTheTargetAsItWas) {
  const size_t descriptors = open_descriptors();
  for (size_t budget : {size_t{0}, size_t{100}, size_t{7000}, size_t{14947}}) {
    SCOPED_TRACE(budget);
    TempDir dir;
    std::string target = dir.file("zel.com");
    std::string old = test::standin_head() + "old image";
    write_file(target, old);
    FailingIo io(budget);
    Outcome o = write_image(target, io);
    EXPECT_EQ(o.status, kRefused);
    EXPECT_EQ(o.output, format(sjis(Text::kTargetCannotWrite), {target}));
    EXPECT_EQ(read_file(target), old);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"zel.com"});  // no temporary file left
  }
  EXPECT_EQ(open_descriptors(), descriptors);
}

// Fails the sync of the new file, or only that of the directory after the
// rename.
class SyncFailingIo : public FileIo {
 public:
  explicit SyncFailingIo(int which) : which_(which) {}
  int sync(int fd) override {
    if (++syncs == which_) {
      errno = EIO;
      return -1;
    }
    return FileIo::sync(fd);
  }
  int syncs = 0;

 private:
  int which_;
};

TEST(Writer, ASyncThatFailsBeforeTheRenameKeepsTheOldFile) {
  TempDir dir;
  std::string target = dir.file("zel.com");
  std::string old = test::standin_head() + "old";
  write_file(target, old);
  SyncFailingIo file_sync(1);
  Outcome o = write_image(target, file_sync);
  EXPECT_EQ(o.status, kRefused);
  EXPECT_EQ(o.output, format(sjis(Text::kTargetCannotWrite), {target}));
  EXPECT_EQ(o.reason, target + ": " + std::strerror(EIO));
  EXPECT_EQ(read_file(target), old);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"zel.com"});

  // Once the rename is done the image is in place, whatever the sync of the
  // directory says.
  SyncFailingIo directory_sync(2);
  Outcome after = write_image(target, directory_sync);
  EXPECT_EQ(after.status, 0) << after.output;
  EXPECT_EQ(directory_sync.syncs, 2);
  EXPECT_EQ(read_file(target).size(), kEmptyImageSize);
}

// No temporary file can be made beside the target: the run fails and says
// why, and the target is never rewritten in place.
class NoTempIo : public FileIo {
 public:
  // Fails the first `failures` attempts (all when negative) with `error`.
  explicit NoTempIo(int error, int failures = -1) : error_(error), failures_(failures) {}
  int create_temp(int dir, const char* name) override {
    if (!name && error_ == EEXIST) {
      // Only a name can be taken: a file system without unnamed files.
      errno = EOPNOTSUPP;
      return -1;
    }
    ++attempts;
    if (failures_ >= 0 && attempts > failures_) return FileIo::create_temp(dir, name);
    errno = error_;
    return -1;
  }
  int attempts = 0;

 private:
  int error_;
  int failures_;
};

TEST(Writer, WithoutATemporaryFileTheTargetStaysAsItWas) {
  for (int error : {EMFILE, ENFILE, ENOSPC, EACCES, EROFS, EDQUOT}) {
    SCOPED_TRACE(std::strerror(error));
    TempDir dir;
    std::string target = dir.file("zel.com");
    std::string old = test::standin_head() + std::string(20000, 'o');
    write_file(target, old);
    NoTempIo io(error);
    Outcome o = write_image(target, io);
    EXPECT_EQ(o.status, kRefused);
    EXPECT_EQ(o.output, format(sjis(Text::kTempCannotCreate), {target}));
    EXPECT_EQ(o.reason, target + ": " + std::strerror(error));
    EXPECT_EQ(read_file(target), old);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"zel.com"});
    EXPECT_EQ(io.attempts, 1);  // only a name taken by another file is worth another try
  }
}

TEST(Writer, ATemporaryNameThatAnotherRunTookIsLeftToIt) {
  // Between the creation of a named temporary file and its lock, another
  // run took it for stale and removed it, and a file of that name came
  // again (or not): that file stays, and another name is tried.
  for (bool again : {false, true}) {
    SCOPED_TRACE(again ? "another file came under the name" : "the name is gone");
    TempDir dir;
    std::string target = dir.file("zel.com");
    write_file(target, test::standin_head());
    struct TakenIo : FileIo {
      bool again = false;
      int named = 0;
      std::string taken;
      int create_temp(int d, const char* name) override {
        if (!name) {
          errno = EOPNOTSUPP;
          return -1;
        }
        const int fd = FileIo::create_temp(d, name);
        if (++named == 1) {
          taken = name;
          ::unlinkat(d, name, 0);
          if (again) ::close(::openat(d, name, O_WRONLY | O_CREAT | O_EXCL, 0600));
        }
        return fd;
      }
    } io;
    io.again = again;
    Outcome o = write_image(target, io);
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(io.named, 2);
    EXPECT_EQ(read_file(target).size(), kEmptyImageSize);
    std::vector<std::string> expected = {"zel.com"};
    if (again) expected.insert(expected.begin(), io.taken);
    EXPECT_EQ(entries(dir.path()), expected);
  }
}

TEST(Writer, ANameTakenByAnotherFileIsTriedAgain) {
  TempDir dir;
  std::string target = dir.file("zel.com");
  write_file(target, test::standin_head());
  NoTempIo io(EEXIST, 3);
  Outcome o = write_image(target, io);
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(io.attempts, 4);
  EXPECT_EQ(read_file(target).size(), kEmptyImageSize);
}

// Puts another file under the target's name once the new image is on the
// disk, as someone who may write the directory could.
class SwappingIo : public FileIo {
 public:
  explicit SwappingIo(std::function<void()> swap) : swap_(std::move(swap)) {}
  int sync(int fd) override {
    if (swap_) std::exchange(swap_, nullptr)();
    return FileIo::sync(fd);
  }

 private:
  std::function<void()> swap_;
};

TEST(Writer, ATargetSwappedDuringTheRunIsNotReplaced) {
  const std::string other = test::standin_head() + "other";
  const std::string victim = "victim's bytes";
  for (bool as_link : {false, true}) {
    SCOPED_TRACE(as_link ? "a link to another file" : "another file");
    TempDir dir;
    std::string target = dir.file("zel.com");
    write_file(target, test::standin_head());
    write_file(dir.file("victim"), victim);
    write_file(dir.file("other"), other);
    SwappingIo io([&] {
      if (as_link) {
        std::filesystem::remove(target);
        std::filesystem::create_symlink(dir.file("victim"), target);
      } else {
        std::filesystem::rename(dir.file("other"), target);
      }
    });
    Outcome o = write_image(target, io);
    EXPECT_EQ(o.status, kRefused);
    EXPECT_EQ(o.output, format(sjis(Text::kTargetChanged), {target}));
    EXPECT_EQ(read_file(dir.file("victim")), victim);
    EXPECT_EQ(read_file(target), as_link ? victim : other);
    EXPECT_EQ(std::filesystem::is_symlink(target), as_link);
    std::vector<std::string> left = entries(dir.path());
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](auto& n) { return n.starts_with(".zelcust"); }), 0);
  }
}

TEST(Writer, ANewOutputFileNeverReplacesOneThatCameMeanwhile) {
  // Another creator's file appears under the output name while the new
  // program file is being written: it stays, and nothing is left behind.
  // The same through a file without a name (linked under the name) and
  // through a named one (renamed, never over another).
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    for (bool another : {true, false}) {
      TempDir dir;
      const std::string base = dir.file("zel.com"), output = dir.file("new.com");
      write_file(base, test::standin_head());
      struct Io : SwappingIo {
        using SwappingIo::SwappingIo;
        bool unnamed = true;
        int create_temp(int d, const char* name) override {
          if (!name && !unnamed) {
            errno = EOPNOTSUPP;
            return -1;
          }
          return SwappingIo::create_temp(d, name);
        }
      } io([&] {
        if (another) write_file(output, "another's");
      });
      io.unnamed = unnamed;
      std::string printed;
      int status = 0;
      std::string reason;
      try {
        WriteOptions options;
        options.output = output;
        write_custom_image(base, Tables(), io, [] { return true; }, options);
      } catch (const Fault& stop) {
        status = static_cast<int>(stop.status);
        reason = stop.reason;
        printed = text_of(stop);
      }
      EXPECT_EQ(read_file(base), test::standin_head());
      EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"new.com", "zel.com"}));
      if (!another) {
        EXPECT_EQ(status, 0) << reason;
        EXPECT_EQ(read_file(output).size(), kEmptyImageSize);
        continue;
      }
      EXPECT_EQ(status, kRefused);
      EXPECT_EQ(printed, format(sjis(Text::kTargetChanged), {output}));
      EXPECT_NE(reason.find("another file of this name came into being"), std::string::npos) << reason;
      EXPECT_EQ(read_file(output), "another's");
    }
  }
}

TEST(Writer, OnlyRegularFilesAreOpened) {
  TempDir dir;
  std::string fifo = dir.file("zel.com");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Opening the FIFO for reading would wait for a writer for ever.
  for (const std::string& target : {fifo, std::string("/dev/null")}) {
    SCOPED_TRACE(target);
    Outcome o = write_image(target);
    EXPECT_EQ(o.status, kRefused);
    EXPECT_EQ(o.output, cannot_open(target));
    EXPECT_EQ(o.reason, target + ": not a regular file");
  }
}

TEST(Writer, ALinkThatCannotBeFollowedIsNeverReplaced) {
  // The link leads to a file whose full path is longer than PATH_MAX: the
  // system opens it, but its path cannot be written down whole.
  TempDir dir;
  const std::string top = dir.file(std::string(100, 'L'));
  std::filesystem::create_directory(top);
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  std::string relative;
  const std::string part(255, 'd');
  for (int i = 0; i < 15; ++i) {
    ASSERT_EQ(::mkdirat(fd, part.c_str(), 0755), 0);
    int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
    relative += part + "/";
  }
  const std::string name(150, 'z');
  int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT, 0644);
  const std::string head = test::standin_head();
  ASSERT_EQ(::write(file, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  ::close(file);
  relative += name;
  std::string link = top + "/zel.com";
  ASSERT_EQ(::symlink(relative.c_str(), link.c_str()), 0);
  ASSERT_GT(top.size() + 1 + relative.size(), size_t{PATH_MAX});
  char resolved[PATH_MAX];
  EXPECT_EQ(::realpath(link.c_str(), resolved), nullptr);

  Outcome o = write_image(link);
  EXPECT_EQ(o.status, kRefused);
  EXPECT_EQ(o.output, cannot_open(link));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  char bytes[kHeadSize + 1];
  int again = ::openat(fd, name.c_str(), O_RDONLY);
  EXPECT_EQ(::read(again, bytes, sizeof bytes), static_cast<ssize_t>(kHeadSize));
  EXPECT_EQ(std::string(bytes, kHeadSize), head);
  ::close(again);
  ::close(fd);
}

TEST(Writer, ALoopOfLinksIsNoFile) {
  TempDir dir;
  std::filesystem::create_symlink("b", dir.file("a"));
  std::filesystem::create_symlink("a", dir.file("b"));
  Outcome o = write_image(dir.file("a"));
  EXPECT_EQ(o.status, kRefused);
  EXPECT_EQ(o.output, cannot_open(dir.file("a")));
  EXPECT_EQ(o.reason, dir.file("a") + ": " + std::strerror(ELOOP));
}

TEST(Writer, ChainsOfRelativeLinksLeadToTheFile) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("a/b"));
  write_file(dir.file("a/b/zel.com"), test::standin_head());
  std::filesystem::create_symlink("b/zel.com", dir.file("a/one"));
  std::filesystem::create_symlink("a/one", dir.file("two"));
  Outcome o = write_image(dir.file("two"));
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(read_file(dir.file("a/b/zel.com")).size(), kEmptyImageSize);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("two")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("a/one")));

  // A link's text longer than the first buffer it is read into.
  std::string padded;
  for (int i = 0; i < 150; ++i) padded += "./";
  std::filesystem::create_symlink(padded + "a/b/zel.com", dir.file("long"));
  write_file(dir.file("a/b/zel.com"), test::standin_head());
  EXPECT_EQ(write_image(dir.file("long")).status, 0);
  EXPECT_EQ(read_file(dir.file("a/b/zel.com")).size(), kEmptyImageSize);
}

TEST(Writer, OwnerGroupAndSpecialModeBitsAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
  TempDir dir;
  std::string target = dir.file("zel.com");
  write_file(target, test::standin_head());
  ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
  for (mode_t mode : {06755, 02750, 01644}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    Outcome o = write_image(target);
    EXPECT_EQ(o.status, 0) << o.output;
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
}

std::string xattr_of(const std::string& path, const char* name) {
  char value[512];
  ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "(none)" : std::string(value, static_cast<size_t>(n));
}

TEST(Writer, ExtendedAttributesAndAclsAreKept) {
  TempDir dir;
  std::string target = dir.file("zel.com");
  write_file(target, test::standin_head());
  const std::string user_value = "kept";
  if (::setxattr(target.c_str(), "user.zelcust", user_value.data(), user_value.size(), 0) != 0)
    GTEST_SKIP() << "no extended attributes here: " << std::strerror(errno);
  // The mask (rw) shows in the mode's group bits.
  const std::string access = test::acl_for_nobody();
  if (::setxattr(target.c_str(), "system.posix_acl_access", access.data(), access.size(), 0) != 0)
    GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
  struct stat before;
  ASSERT_EQ(::stat(target.c_str(), &before), 0);
  ASSERT_EQ(before.st_mode & 0777, 0660u);

  ASSERT_EQ(::setxattr(target.c_str(), "user.empty", "", 0, 0), 0);
  Outcome o = write_image(target);
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(read_file(target).size(), kEmptyImageSize);
  EXPECT_EQ(xattr_of(target, "user.zelcust"), user_value);
  EXPECT_EQ(xattr_of(target, "user.empty"), "");
  EXPECT_EQ(xattr_of(target, "system.posix_acl_access"), access);
  struct stat after;
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
}

TEST(Writer, TellsHowManyNamesTheReplacedFileHad) {
  TempDir dir;
  std::string target = dir.file("zel.com");
  std::string old = test::standin_head() + "old";
  write_file(target, old);
  ASSERT_EQ(::link(target.c_str(), dir.file("second").c_str()), 0);
  Outcome o = write_image(target);
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(o.links, 2u);
  EXPECT_EQ(read_file(target).size(), kEmptyImageSize);
  EXPECT_EQ(read_file(dir.file("second")), old);  // kept: only the name given is replaced
  EXPECT_EQ(write_image(target).links, 1u);

  // It is told before anything is written: a stop there writes nothing.
  write_file(target, old);
  FileIo io;
  WriteOptions stop_there;
  stop_there.before_write = [](nlink_t) { throw Fault(ExitStatus::diagnostics); };
  EXPECT_THROW(write_custom_image(target, Tables(), io, [] { return true; }, stop_there), Fault);
  EXPECT_EQ(read_file(target), old);
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"second", "zel.com"}));
}

// Checks at each change of the temporary file's name that the ending
// signals, and nothing else beyond `before`, are blocked and that the name
// told is a file; fails writes longer than `budget`, and where `unnamed` is
// false, the creation of a file without a name.
struct TrackingIo : FileIo {
  std::vector<std::string> seen;
  const sigset_t* before = nullptr;
  size_t budget = SIZE_MAX;
  bool unnamed = true;
  void track_temp(TempRole, int d, const char* name) override {
    sigset_t blocked;
    sigprocmask(SIG_BLOCK, nullptr, &blocked);
    const sigset_t ending_set = ending_signals();
    for (int sig = 1; sig < NSIG; ++sig) {
      const bool ending = sigismember(&ending_set, sig) == 1;
      EXPECT_EQ(sigismember(&blocked, sig) == 1, ending || sigismember(before, sig) == 1) << sig;
    }
    struct stat st;
    if (name) {
      EXPECT_EQ(::fstatat(d, name, &st, 0), 0) << name;
    }
    seen.push_back(name ? name : "");
  }
  ssize_t write(int fd, const void* data, size_t size) override {
    if (size > budget) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, size);
  }
  int create_temp(int d, const char* name) override {
    if (!name && !unnamed) {
      errno = EOPNOTSUPP;
      return -1;
    }
    return FileIo::create_temp(d, name);
  }
};

TEST(Writer, TheTemporaryFileIsKnownExactlyWhileItExists) {
  // What a signal handler sees: the name of a file that exists, with the
  // ending signals blocked while it changes.
  sigset_t before;
  sigprocmask(SIG_BLOCK, nullptr, &before);
  // A file without a name has none to leave until just before the rename;
  // where the file system has no such files, the named one is known from
  // its creation.
  const struct {
    bool unnamed;
    size_t budget;
    size_t names;  // how many times a name is told, and then its going
  } cases[] = {{true, 100, 0}, {true, SIZE_MAX, 1}, {false, 100, 1}, {false, SIZE_MAX, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unnamed ? "unnamed" : "named") + (c.budget == SIZE_MAX ? "" : ", failing"));
    TempDir dir;
    std::string target = dir.file("zel.com");
    write_file(target, test::standin_head());
    TrackingIo io;
    io.budget = c.budget;
    io.unnamed = c.unnamed;
    io.before = &before;
    Outcome o = write_image(target, io);
    EXPECT_EQ(o.status, c.budget == SIZE_MAX ? 0 : kRefused);
    ASSERT_EQ(io.seen.size(), 2 * c.names);
    if (c.names) {
      EXPECT_TRUE(io.seen[0].starts_with(".zelcust-"));
      EXPECT_EQ(io.seen[1], "");
    }
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"zel.com"});
  }
}

}  // namespace
}  // namespace zel
