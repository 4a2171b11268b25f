// SPDX-License-Identifier: MIT
// The target file on its own: what open accepts and refuses, and a
// replacement that keeps the old file whole until the new bytes are down.
#include "platform/target_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace zel {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// The check takes the first 8 bytes, so "MARK0123rest" has the head "MARK0123", while a file that
// holds just "MARK" is refused although its four bytes are right.
constexpr size_t kHead = 8;
// substr clamps its length, so a view shorter than four bytes compares unequal instead of
// throwing.
bool starts_with_mark(std::string_view head) { return head.substr(0, 4) == "MARK"; }
constexpr HeadCheck kCheck{kHead, starts_with_mark};

TEST(TargetFile, OpensARegularFileWithTheMarkThroughItsLinksAndNothingElse) {
  TempDir dir;
  write_file(dir.file("good"), "MARK0123rest");
  write_file(dir.file("short"), "MARK");
  write_file(dir.file("other"), "OTHER012rest");
  ::symlink("good", dir.file("link").c_str());
  ::symlink("gone", dir.file("dangling").c_str());
  ::symlink("loop", dir.file("loop").c_str());
  ::mkfifo(dir.file("fifo").c_str(), 0600);
  std::filesystem::create_directory(dir.file("folder"));
  const struct {
    const char* name;
    TargetStatus status;
  } cases[] = {
      {"good", TargetStatus::ok},
      {"link", TargetStatus::ok},
      {"short", TargetStatus::wrong_version},
      {"other", TargetStatus::wrong_version},
      {"missing", TargetStatus::cannot_open},
      {"dangling", TargetStatus::dangling},
      {"loop", TargetStatus::cannot_open},
      {"fifo", TargetStatus::not_regular},  // and never opened: the open does not hang
      {"folder", TargetStatus::not_regular},
  };
  // Each case gets its own TargetFile, so no state carries over from one open to the next, and the
  // trace names the case that failed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TargetFile target;
    EXPECT_EQ(target.open(dir.file(c.name), kCheck).status, c.status);
    if (c.status == TargetStatus::ok) {
      EXPECT_EQ(target.head(), "MARK0123");
    }
  }
}

TEST(TargetFile, ReplaceKeepsTheModeAndTheLinkAndLeavesNoTemporaryFile) {
  TempDir dir;
  write_file(dir.file("file"), "MARK0123old");
  ::chmod(dir.file("file").c_str(), 0640);
  ::symlink("file", dir.file("link").c_str());
  TargetFile target;
  // The file is opened through the link, so the replacement has to reach the file behind it: a
  // rename onto the link's own name would leave a regular file there and the old bytes in "file".
  ASSERT_EQ(target.open(dir.file("link"), kCheck).status, TargetStatus::ok);
  FileIo io;
  ASSERT_EQ(target.replace("MARK0123new", Commit{io}).status, TargetStatus::ok);
  EXPECT_EQ(read_file(dir.file("file")), "MARK0123new");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link")));
  struct stat st;
  ASSERT_EQ(::stat(dir.file("file").c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky bits,
  // so 0100640 compares as 0640.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(test::leftovers(dir.path()), std::vector<std::string>{});
}

TEST(TargetFile, AFailedWriteOrACallerThatSaysNoLeavesTheOldFile) {
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "disk full" : "caller says no");
    // A new directory for each round keeps the leftovers of one out of the check of the other.
    TempDir dir;
    write_file(dir.file("file"), "MARK0123old");
    TargetFile target;
    ASSERT_EQ(target.open(dir.file("file"), kCheck).status, TargetStatus::ok);
    // The new contents are 11 bytes: 4 is too little for them, 1 << 20 is ample, so the second
    // round gets as far as may_commit.
    test::FailingIo io(full ? 4 : 1 << 20);
    Commit commit{io};
    // The caller refuses in both rounds, yet the full disk is expected to give cannot_write: the
    // failed write decides the status, not the refusal.
    commit.may_commit = [] { return false; };
    EXPECT_EQ(target.replace("MARK0123new", commit).status,
              full ? TargetStatus::cannot_write : TargetStatus::aborted);
    EXPECT_EQ(read_file(dir.file("file")), "MARK0123old");
    EXPECT_EQ(test::leftovers(dir.path()), std::vector<std::string>{});
  }
}

TEST(TargetFile, ANewFileNeverReplacesOneOfItsName) {
  TempDir dir;
  write_file(dir.file("base"), "MARK0123old");
  write_file(dir.file("taken"), "someone else's");
  TargetFile target;
  ASSERT_EQ(target.open(dir.file("base"), kCheck, Access::read).status, TargetStatus::ok);
  FileIo io;
  // A name already in use gives changed, and the next check shows that its bytes stay as they
  // were.
  EXPECT_EQ(target.create(dir.file("taken"), 0644, "MARK0123new", Commit{io}).status, TargetStatus::changed);
  EXPECT_EQ(read_file(dir.file("taken")), "someone else's");
  // The same target is used again, so a refused create must not spoil a later one under a free
  // name.
  ASSERT_EQ(target.create(dir.file("fresh"), 0644, "MARK0123new", Commit{io}).status, TargetStatus::ok);
  EXPECT_EQ(read_file(dir.file("fresh")), "MARK0123new");
}

}  // namespace
}  // namespace zel
