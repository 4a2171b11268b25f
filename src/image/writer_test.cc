/*
 * Runs write_custom_image on files in temporary directories and judges it by its status, its
 * printed message, the bytes of the target and the names left in the directory. The write_image
 * helpers turn a thrown Stop into a plain Outcome, so a test can check a refusal like a success.
 * The directory listing matters as much as the contents, since it shows a leftover temporary file.
 * Disk faults come from FileIo subclasses rather than from a disk that is really full.
 */
#include "image/writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>

#include "driver/messages.h"
#include "driver/stop.h"
#include "test_support.h"

namespace zel {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// Fails every write once `budget` bytes have been written (disk full).
class FailingIo : public FileIo {
 public:
  // The budget is a total over all writes of one object, not a limit for each call, so every run
  // needs a fresh object.
  explicit FailingIo(size_t budget) : budget_(budget) {}
  ssize_t write(int fd, const void* data, size_t size) override {
    if (budget_ == 0) {
      errno = ENOSPC;
      return -1;
    }
    // Takes only what still fits and reports the short count, as a filling disk does. With 100
    // bytes left, a write of 7000 returns 100 and the next call fails with ENOSPC, so the caller's
    // handling of partial writes is exercised too.
    size_t n = std::min(size, budget_);
    budget_ -= n;
    return ::write(fd, data, n);
  }

 private:
  size_t budget_;
};

// The status stays 0 unless a Stop is caught, because success is a normal return.
struct Outcome {
  int status = 0;
  std::string output;
};

// The key list is off, so a successful run is expected to print nothing and any output is a fault
// message.
Outcome write_image(const std::string& target, FileIo& io, const Tables& tables = Tables()) {
  StringConsole out;
  Outcome o;
  try {
    write_custom_image(target, false, tables, out, io);
  } catch (const Stop& stop) {
    o.status = stop.status;
  }
  o.output = out.text();
  return o;
}

Outcome write_image(const std::string& target) {
  FileIo io;
  return write_image(target, io);
}

// Sorted because directory_iterator gives the names in no specified order.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string cannot_open(const std::string& target) {
  return format(sjis(Text::kTargetCannotOpen), {target});
}

// The mark has to stand at its fixed offset with its exact bytes: one case has it at byte 100
// only, another in capitals. Each case gets its own directory, so the listing at the end would
// show any file the refused run had added.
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
    EXPECT_EQ(o.status, -2);
    EXPECT_EQ(o.output, sjis(Text::kWrongVersion));
    EXPECT_EQ(read_file(target), c.contents);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"zel.com"});
  }
}

// A missing file and a directory in the target's place give the same message, since
// write_custom_image treats each status other than ok and wrong_version alike.
TEST(Writer, MissingTargetOrDirectoryCannotBeOpened) {
  TempDir dir;
  Outcome missing = write_image(dir.file("zel.com"));
  EXPECT_EQ(missing.status, -2);
  EXPECT_EQ(missing.output, cannot_open(dir.file("zel.com")));
  EXPECT_TRUE(entries(dir.path()).empty());  // never created

  std::filesystem::create_directory(dir.file("sub"));
  Outcome directory = write_image(dir.file("sub"));
  EXPECT_EQ(directory.status, -2);
  EXPECT_EQ(directory.output, cannot_open(dir.file("sub")));
}

// Renaming a new file over the target needs write permission on the directory only, so the system
// would not stop the replacement; the refusal has to come from a check of the file's own mode.
TEST(Writer, ReadOnlyTargetIsNotReplaced) {
  TempDir dir;
  std::string target = dir.file("zel.com");
  write_file(target, test::standin_head());
  ::chmod(target.c_str(), 0444);
  Outcome o = write_image(target);
  EXPECT_EQ(o.status, -2);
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
  EXPECT_EQ(once.size(), 14948u);
  // The search starts behind the head, which is kept and may hold any byte; the image of empty
  // tables has no 'o' of its own, so a hit could only come from the old filling.
  EXPECT_EQ(once.find('o', kImageStart), std::string::npos);  // nothing of the old tail survives
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // The second run takes its head from the first run's output, so it also shows that the version
  // mark survived.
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
  EXPECT_EQ(read_file(real).size(), 14948u);
  // Lists the directory of the real file, not that of the link, because the temporary file belongs
  // beside the file it replaces.
  EXPECT_EQ(entries(dir.file("real")), std::vector<std::string>{"zel.com"});
}

TEST(Writer, FailedWriteLeavesTheTargetAsItWas) {
  // The image is 14948 bytes, so these budgets fail at the first byte, early, about half-way and
  // one byte before the end.
  for (size_t budget : {size_t{0}, size_t{100}, size_t{7000}, size_t{14947}}) {
    SCOPED_TRACE(budget);
    TempDir dir;
    std::string target = dir.file("zel.com");
    std::string old = test::standin_head() + "old image";
    write_file(target, old);
    FailingIo io(budget);
    Outcome o = write_image(target, io);
    EXPECT_EQ(o.status, -2);
    EXPECT_EQ(o.output, format(sjis(Text::kTargetCannotWrite), {target}));
    EXPECT_EQ(read_file(target), old);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"zel.com"});  // no temporary file left
  }
}

// No temporary file can be made beside the target (a directory the user may
// not write, say): the target is rewritten in place, every write checked.
class NoTempIo : public FailingIo {
 public:
  using FailingIo::FailingIo;
  int make_temp(std::string&) override {
    errno = EACCES;
    return -1;
  }
};

TEST(Writer, WithoutRoomForATemporaryFileTheTargetIsRewrittenInPlace) {
  TempDir dir;
  std::string target = dir.file("zel.com");
  write_file(target, test::standin_head() + std::string(20000, 'o'));
  NoTempIo io(SIZE_MAX);
  Outcome o = write_image(target, io);
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(read_file(target).size(), 14948u);

  write_file(target, test::standin_head());
  NoTempIo failing(1000);
  Outcome f = write_image(target, failing);
  EXPECT_EQ(f.status, -2);
  EXPECT_EQ(f.output, format(sjis(Text::kTargetCannotWrite), {target}));
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"zel.com"});
}

TEST(Writer, ReadOnlyDirectoryIsRewrittenInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may create files in a read-only directory";
  TempDir dir;
  std::string target = dir.file("zel.com");
  write_file(target, test::standin_head() + "old");
  ::chmod(dir.path().c_str(), 0555);
  Outcome o = write_image(target);
  ::chmod(dir.path().c_str(), 0755);
  // Checked only after the directory's mode is put back, as deleting files from a directory needs
  // write permission on it.
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(read_file(target).size(), 14948u);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"zel.com"});
}

}  // namespace
}  // namespace zel
