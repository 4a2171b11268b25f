// SPDX-License-Identifier: MIT
// The disk seam on its own: which descriptors it keeps, and its bound on
// the bytes of a file that is not a regular one.
#include "platform/disk_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "test_support.h"

namespace zel {
namespace {

using test::TempDir;
using test::write_file;

long open_descriptors() { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); }

TEST(DiskFiles, APipeIsReadOnceAndKeptInOneDescriptor) {
  // Read through /proc/self/fd, the pipe is read once; the only descriptor
  // the opener keeps is its unnamed copy.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string text = "a=1\n";
  ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fds[1]);
  const auto before = open_descriptors();
  {
    DiskFiles files;
    for (int open = 0; open < 2; ++open) {
      const std::string name = "/proc/self/fd/" + std::to_string(fds[0]);
      OpenedFile opened = files.open(name, nullptr);
      auto& source = opened.bytes;
      ASSERT_TRUE(source) << std::strerror(opened.error);
      EXPECT_EQ(opened.path, name);  // also when served from the kept copy
      EXPECT_NE(opened.ino, 0u);
      char buf[16];
      EXPECT_EQ(source->read(buf, sizeof buf), static_cast<ssize_t>(text.size()));
    }
    EXPECT_EQ(open_descriptors(), before + 1);
  }
  EXPECT_EQ(open_descriptors(), before);
  ::close(fds[0]);
}

TEST(DiskFiles, ARegularFileOrADirectoryLeavesNoDescriptorOpen) {
  // A regular file is read through a descriptor of its own, which goes
  // with its source.
  TempDir dir;
  write_file(dir.file("a.cfg"), "a=1\n");
  const auto with_none = open_descriptors();
  {
    DiskFiles files;
    for (int open = 0; open < 2; ++open) {
      auto source = files.open(dir.file("a.cfg"), nullptr).bytes;
      ASSERT_TRUE(source);
      EXPECT_EQ(open_descriptors(), with_none + 1);
    }
    EXPECT_EQ(open_descriptors(), with_none);
  }
  // A directory is no file to read.
  {
    DiskFiles files;
    OpenedFile opened = files.open("/tmp", nullptr);
    EXPECT_FALSE(opened.bytes);
    EXPECT_EQ(opened.error, EISDIR);
  }
  EXPECT_EQ(open_descriptors(), with_none);
}

TEST(DiskFiles, StandardInputThatIsARegularFileIsReadThroughACopyThatGoes) {
  // Standard input stays open for others; each source reads through a
  // descriptor of its own, closed with it.
  TempDir dir;
  write_file(dir.file("in.cfg"), "a=1\n");
  const int saved = ::dup(STDIN_FILENO);
  const int file = ::open(dir.file("in.cfg").c_str(), O_RDONLY);
  ASSERT_GE(saved, 0);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::dup2(file, STDIN_FILENO), STDIN_FILENO);
  ::close(file);
  const auto before = open_descriptors();
  {
    DiskFiles files;
    files.read_stdin_as("in.cfg");
    for (int open = 0; open < 2; ++open) {
      auto source = files.open("in.cfg", nullptr).bytes;
      ASSERT_TRUE(source);
      EXPECT_EQ(open_descriptors(), before + 1);
    }
  }
  EXPECT_EQ(open_descriptors(), before);
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
}

TEST(DiskFiles, TheBoundOnAPipeHoldsExactly) {
  // A pipe of as many bytes as the bound allows is kept, one byte more is
  // too large.
  for (size_t size : {size_t{1000}, size_t{1001}}) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string bytes(size, 'b');
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(size));
    ::close(fds[1]);
    DiskFiles files(1000);
    auto source = files.open("/proc/self/fd/" + std::to_string(fds[0]), nullptr).bytes;
    ASSERT_TRUE(source);
    char buf[2000];
    errno = 0;
    const ssize_t got = source->read(buf, sizeof buf);
    if (size == 1000) {
      EXPECT_EQ(got, 1000);
    } else {
      EXPECT_EQ(got, -1);
      EXPECT_EQ(errno, EFBIG);
    }
    ::close(fds[0]);
  }
}

}  // namespace
}  // namespace zel
