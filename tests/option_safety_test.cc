// SPDX-License-Identifier: MIT
// The options that write files (--depfile, --in-place, --backup, --output)
// never touch the wrong file: links and FIFOs where a file is written, names
// swapped during a run (the run held at a system call by strace), other runs
// on the same program file, size limits, signals, attributes that cannot be
// kept, and what a killed run leaves.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/format.h"
#include "base/messages.h"
#include "test_support.h"

namespace zel {
namespace {

using test::BinaryRun;
using test::Example;
using test::have;
using test::kStrace;
using test::kZelcust;
using test::leftovers;
using test::read_file;
using test::run_binary;
using test::run_shell;
using test::TempDir;
using test::write_file;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A shell line that waits until another process holds a lock on `file`.
std::string until_locked(const std::string& file) {
  return "until ! flock -n -x " + file + " true; do sleep 0.01; done; ";
}

// A shell line that runs `zelcust_args` under strace, held for 1.5 s at the
// `when`-th call of `call` (among those on the file `path`, where given), and
// runs `swap` while it is held: once the trace shows that call's entry,
// however slow the machine. Exits with the status of the held run.
std::string held_at(const std::string& call, int when, const std::string& path, const std::string& zelcust_args,
                    const std::string& swap) {
  const std::string n = std::to_string(when);
  return "rm -f held.trace; ( i=0; while n=$(grep -c '^" + call + "(' held.trace 2>/dev/null); [ \"${n:-0}\" -lt " + n +
         " ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i+1)); done; " + swap + " ) & " + kStrace +
         " -o held.trace" + (path.empty() ? "" : " -P " + path) + " -e trace=" + call + " -e inject=" + call +
         ":delay_enter=1500000:when=" + n + " " + kZelcust + " " + zelcust_args + "; s=$?; wait; exit $s";
}

TEST(OptionSafety, ADepfileThatIsALinkOrNoRegularFileIsNeverWrittenThrough) {
  Example s;
  ASSERT_EQ(::mkdir(s.dir.file("userdir").c_str(), 01777), 0);
  write_file(s.dir.file("victim.txt"), "victim\n");
  std::filesystem::create_symlink("../victim.txt", s.dir.file("userdir/zel.d"));
  ASSERT_EQ(::mkfifo(s.dir.file("fifo.d").c_str(), 0644), 0);
  write_file(s.dir.file("zel.com~"), "the last backup");
  const struct {
    const char* args;
    const char* depfile;
    const char* why;
  } cases[] = {
      {"--depfile=userdir/zel.d zel.cfg zel.com", "userdir/zel.d", "a symbolic link or not a regular file"},
      {"--depfile=fifo.d zel.cfg zel.com", "fifo.d", "a symbolic link or not a regular file"},
      {"--backup --depfile=zel.com~ zel.cfg zel.com", "zel.com~", "is the backup zel.com~"},
      {"--depfile=. zel.cfg zel.com", ".", std::strerror(EISDIR)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // A FIFO opened for writing would wait for a reader for ever.
    BinaryRun r = run_shell(s.dir, "timeout 20 " + kZelcust + " " + c.args);
    EXPECT_EQ(r.status, 254) << r.errors;
    EXPECT_TRUE(r.output.ends_with(format(sjis(Text::kTargetCannotOpen), {c.depfile}))) << test::utf8(r.output);
    EXPECT_TRUE(has(r.errors, c.why)) << r.errors;
    EXPECT_TRUE(s.target() == s.old);
    EXPECT_EQ(read_file(s.dir.file("victim.txt")), "victim\n");
    EXPECT_TRUE(std::filesystem::is_symlink(s.dir.file("userdir/zel.d")));
    EXPECT_EQ(read_file(s.dir.file("zel.com~")), "the last backup");
    EXPECT_TRUE(leftovers(s.dir.path()).empty());
  }
}

TEST(OptionSafety, ADepfileHasTheModeOfOneMadeByTheShell) {
  // A new one as the umask says, an existing one keeps its mode.
  Example s;
  BinaryRun made = run_shell(s.dir, "umask 027; " + kZelcust + " --depfile=new.d zel.cfg zel.com");
  ASSERT_EQ(made.status, 0) << made.errors;
  write_file(s.dir.file("old.d"), "old rule\n");
  ASSERT_EQ(::chmod(s.dir.file("old.d").c_str(), 0604), 0);
  ASSERT_EQ(run_binary(s.dir, "--depfile=old.d zel.cfg zel.com").status, 0);
  struct stat fresh, kept;
  ASSERT_EQ(::stat(s.dir.file("new.d").c_str(), &fresh), 0);
  ASSERT_EQ(::stat(s.dir.file("old.d").c_str(), &kept), 0);
  EXPECT_EQ(fresh.st_mode & 07777, 0640u);
  EXPECT_EQ(kept.st_mode & 07777, 0604u);
  EXPECT_EQ(read_file(s.dir.file("old.d")), "zel.com: zel.cfg keys.cfg\n\nkeys.cfg:\n");
}

TEST(OptionSafety, ADepfileSwappedForALinkToTheBaseLeavesTheBase) {
  // An --output run held at the sync of its new file (before the dependency
  // file is looked at) or at the sync of the dependency file's own temporary
  // file (after): the base is never written, whatever comes under dep.d.
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  const struct {
    const char* swap;
    int fsync;   // the sync that the run is held at
    int status;  // 254: refused; 0: dep.d was replaced, not written through
  } cases[] = {
      {"rm dep.d; ln -s zel.com dep.d", 1, 254},
      {"rm dep.d; ln zel.com dep.d", 1, 254},
      {"rm dep.d; ln -s zel.com dep.d", 2, 0},
      {"rm dep.d; ln zel.com dep.d", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.swap) + " at fsync " + std::to_string(c.fsync));
    Example s;
    write_file(s.dir.file("dep.d"), "old rule\n");
    BinaryRun r = run_shell(s.dir, held_at("fsync", c.fsync, "", "--output=new.com --depfile=dep.d zel.cfg zel.com", c.swap));
    EXPECT_EQ(r.status, c.status) << r.errors;
    EXPECT_TRUE(s.target() == s.old) << s.target().size();
    if (c.status == 0) {
      EXPECT_FALSE(std::filesystem::is_symlink(s.dir.file("dep.d")));
      EXPECT_EQ(read_file(s.dir.file("dep.d")), "new.com: zel.cfg keys.cfg\n\nkeys.cfg:\n");
    } else {
      EXPECT_TRUE(has(r.errors, "the dependency file dep.d is ")) << r.errors;
      EXPECT_FALSE(std::filesystem::exists(s.dir.file("new.com")));
    }
    EXPECT_TRUE(leftovers(s.dir.path()).empty());
  }
}

TEST(OptionSafety, InPlaceWritesTheFileItChecked) {
  // The second open of the name (to write) held while the name is swapped
  // for a hard link to another file with the version mark: that file never
  // gets the image.
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  Example s;
  const std::string secret = s.old + " secret";
  write_file(s.dir.file("secret"), secret);
  ::chmod(s.dir.file("secret").c_str(), 0600);
  BinaryRun r = run_shell(s.dir, held_at("openat", 2, "zel.com", "--in-place zel.cfg zel.com", "rm zel.com; ln secret zel.com"));
  EXPECT_EQ(r.status, 254) << r.errors;
  EXPECT_TRUE(r.output.ends_with(format(sjis(Text::kTargetChanged), {"zel.com"}))) << test::utf8(r.output);
  EXPECT_EQ(read_file(s.dir.file("secret")), secret);
}

TEST(OptionSafety, AFileSizeLimitFailsTheWriteAndKeepsTheFile) {
  // The example's image is larger than 15 KiB: the write passes the limit.
  Example s;
  ASSERT_GT(s.image().size(), 15u * 1024);
  for (const char* option : {"", "--in-place ", "--backup "}) {
    SCOPED_TRACE(option);
    BinaryRun r = run_shell(s.dir, "ulimit -f 15; " + kZelcust + " " + option + "zel.cfg zel.com");
    EXPECT_EQ(r.status, 254) << r.errors;
    EXPECT_TRUE(has(r.errors, std::strerror(EFBIG))) << r.errors;
    EXPECT_TRUE(s.target() == s.old) << s.target().size();
    EXPECT_TRUE(leftovers(s.dir.path()).empty());
    EXPECT_FALSE(std::filesystem::exists(s.dir.file("zel.com~")));
  }
}

TEST(OptionSafety, ASignalWhileTheNewBytesLandEndsTheRunOnceTheyAreComplete) {
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  Example s;
  const std::string image = s.image();
  const struct {
    const char* option;
    const char* call;  // the signal comes at this call, the first of the run
  } cases[] = {{"--in-place", "write"}, {"--in-place", "ftruncate"}, {"", "renameat"}, {"--backup", "renameat"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " at " + c.call);
    write_file(s.dir.file("zel.com"), s.old);
    // Writes to zel.com and renames in its directory only: standard output
    // goes elsewhere.
    const std::string inject = std::string(c.call) + ":signal=SIGTERM:when=1";
    BinaryRun r = run_shell(s.dir, kStrace + " -o /dev/null -P zel.com -e trace=" + c.call + " -e inject=" + inject +
                                       " " + kZelcust + " " + c.option + " zel.cfg zel.com");
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.errors;
    EXPECT_TRUE(s.target() == image) << s.target().size();
    EXPECT_TRUE(has(r.errors, "zelcust: SIGTERM came while zel.com was written; it holds the new image\n"))
        << r.errors;
    EXPECT_TRUE(leftovers(s.dir.path()).empty());
    if (std::string(c.option) == "--backup") {
      EXPECT_EQ(read_file(s.dir.file("zel.com~")), s.old);
    }
  }
  // One the caller ignores (nohup) ends nothing, and is not spoken of.
  write_file(s.dir.file("zel.com"), s.old);
  BinaryRun ignored = run_shell(s.dir, "trap '' HUP; " + kStrace + " -o /dev/null -P zel.com -e trace=write "
                                       "-e inject=write:signal=SIGHUP:when=1 " + kZelcust + " --in-place zel.cfg zel.com");
  EXPECT_EQ(ignored.status, 0) << ignored.errors;
  EXPECT_FALSE(has(ignored.errors, "came while")) << ignored.errors;
  EXPECT_TRUE(s.target() == image);
}

TEST(OptionSafety, ABackupNeverMeetsAFileHalfWrittenInPlace) {
  // An in-place run held after writing its new bytes over a longer old file
  // (before it cuts the old tail); a --backup run started meanwhile waits
  // for it, and keeps the complete new file.
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  Example s;
  s.old += std::string(40000, 'o');
  write_file(s.dir.file("zel.com"), s.old);
  const std::string image = s.image();
  ASSERT_LT(image.size(), s.old.size());
  BinaryRun r = run_shell(s.dir, held_at("ftruncate", 1, "", "--in-place zel.cfg zel.com > /dev/null",
                                         kZelcust + " --backup zel.cfg zel.com > backup.txt 2>&1; echo $? >> backup.txt"));
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(read_file(s.dir.file("backup.txt")).ends_with("\n0\n")) << read_file(s.dir.file("backup.txt"));
  EXPECT_TRUE(read_file(s.dir.file("zel.com~")) == image) << read_file(s.dir.file("zel.com~")).size();
  EXPECT_TRUE(s.target() == image);
}

TEST(OptionSafety, AnInPlaceRunWhoseFileWasReplacedMeanwhileSaysSo) {
  // Held before it takes the lock while a plain run replaces the file: its
  // image would go to the file that no name leads to any more.
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  Example s;
  write_file(s.dir.file("other.cfg"), "*TREEDIR\nC=other\n");
  BinaryRun r = run_shell(s.dir, held_at("flock", 1, "", "--in-place zel.cfg zel.com",
                                         kZelcust + " other.cfg zel.com > /dev/null"));
  EXPECT_EQ(r.status, 254) << r.errors;
  EXPECT_TRUE(r.output.ends_with(format(sjis(Text::kTargetChanged), {"zel.com"}))) << test::utf8(r.output);
  // The plain run's image is the one in place.
  TempDir other;
  write_file(other.file("other.cfg"), "*TREEDIR\nC=other\n");
  write_file(other.file("zel.com"), s.old);
  ASSERT_EQ(run_binary(other, "other.cfg zel.com").status, 0);
  EXPECT_TRUE(s.target() == read_file(other.file("zel.com")));
}

TEST(OptionSafety, TheWaitForALockIsBounded) {
  if (!have("flock")) GTEST_SKIP() << "flock(1) is not installed";
  Example s;
  // Held for longer than a run waits: nothing changes.
  BinaryRun held = run_shell(s.dir, "flock -o zel.com sleep 7 > /dev/null 2>&1 & f=$!; " + until_locked("zel.com") + kZelcust +
                                        " zel.cfg zel.com; s=$?; kill $f; wait; exit $s");
  EXPECT_EQ(held.status, 254) << held.errors;
  EXPECT_TRUE(held.output.ends_with(format(sjis(Text::kTargetCannotOpen), {"zel.com"}))) << test::utf8(held.output);
  EXPECT_TRUE(has(held.errors, "zelcust: zel.com: another run holds its lock; waiting 5 seconds at most\n"
                               "zelcust: zel.com: another run holds its lock; waited 5 seconds, nothing was changed\n"))
      << held.errors;
  EXPECT_TRUE(s.target() == s.old);
  // A shared lock (a reader) holds up only a run in place.
  BinaryRun shared = run_shell(s.dir, "flock -o -s zel.com sleep 7 > /dev/null 2>&1 & f=$!; " + until_locked("zel.com") + kZelcust +
                                          " zel.cfg zel.com; s=$?; kill $f; wait; exit $s");
  EXPECT_EQ(shared.status, 0) << shared.errors;
  // The --output file's lock is waited for the same way, and said.
  write_file(s.dir.file("new.com"), s.old);
  BinaryRun output = run_shell(s.dir, "flock -o new.com sleep 1 > /dev/null 2>&1 & f=$!; " + until_locked("new.com") +
                                          kZelcust + " --output=new.com zel.cfg zel.com; s=$?; wait; exit $s");
  EXPECT_EQ(output.status, 0) << output.errors;
  EXPECT_TRUE(has(output.errors, "zelcust: new.com: another run holds its lock; waiting 5 seconds at most\n"))
      << output.errors;
  EXPECT_TRUE(read_file(s.dir.file("new.com")) == s.image());
  // Where the file system has no locks, runs go on without.
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  write_file(s.dir.file("zel.com"), s.old);
  BinaryRun no_locks = run_shell(s.dir, kStrace + " -o /dev/null -e inject=flock:error=ENOLCK " + kZelcust +
                                            " --in-place zel.cfg zel.com");
  EXPECT_EQ(no_locks.status, 0) << no_locks.errors;
  EXPECT_TRUE(s.target() == s.image());
}

TEST(OptionSafety, TheBackupNeverReplacesAFileReadNorOneKeptBefore) {
  Example s;
  const std::string config = read_file(s.dir.file("zel.cfg"));
  write_file(s.dir.file("zel.com~"), config);
  write_file(s.dir.file("top.cfg"), "#include,zel.com~\n");
  for (const char* args : {"--backup zel.com~ zel.com", "--backup top.cfg zel.com", "--backup --in-place top.cfg zel.com"}) {
    SCOPED_TRACE(args);
    BinaryRun r = run_binary(s.dir, args);
    EXPECT_EQ(r.status, 254) << r.errors;
    EXPECT_TRUE(r.output.ends_with(format(sjis(Text::kTargetCannotWrite), {"zel.com"}))) << test::utf8(r.output);
    EXPECT_TRUE(has(r.errors, "cannot keep the old bytes as zel.com~: it is zel.com~, which the configuration was read from"))
        << r.errors;
    EXPECT_EQ(read_file(s.dir.file("zel.com~")), config);
    EXPECT_TRUE(s.target() == s.old);
    EXPECT_TRUE(leftovers(s.dir.path()).empty());
  }
  // A run that fails before the rename (its standard output cannot be
  // written) keeps the backup of the run before.
  write_file(s.dir.file("zel.com~"), "the last backup");
  for (const char* option : {"--backup", "--backup --in-place"}) {
    SCOPED_TRACE(option);
    BinaryRun full = run_binary(s.dir, std::string(option) + " zel.cfg zel.com > /dev/full");
    EXPECT_EQ(full.status, 254) << full.errors;
    EXPECT_EQ(read_file(s.dir.file("zel.com~")), "the last backup");
    EXPECT_TRUE(s.target() == s.old);
  }
}

TEST(OptionSafety, TheOutputIsNeverTheBase) {
  Example s;
  std::filesystem::create_symlink("zel.com", s.dir.file("link.com"));
  ASSERT_EQ(::link(s.dir.file("zel.com").c_str(), s.dir.file("hard.com").c_str()), 0);
  for (const char* args : {"--output=zel.com zel.cfg zel.com", "--output=./zel.com zel.cfg zel.com",
                           "--output=link.com zel.cfg zel.com", "--output=hard.com zel.cfg zel.com",
                           "--in-place --output=hard.com zel.cfg zel.com", "--in-place --output=link.com zel.cfg zel.com"}) {
    SCOPED_TRACE(args);
    BinaryRun r = run_binary(s.dir, args);
    EXPECT_EQ(r.status, 254) << r.errors;
    EXPECT_TRUE(has(r.errors, "is the program file zel.com itself, which it is made from")) << r.errors;
    EXPECT_TRUE(s.target() == s.old);
    EXPECT_TRUE(std::filesystem::is_symlink(s.dir.file("link.com")));
    EXPECT_TRUE(leftovers(s.dir.path()).empty());
  }
  // A link to a file that does not exist is said to be one.
  std::filesystem::create_symlink("missing.com", s.dir.file("dangling.com"));
  BinaryRun dangling = run_binary(s.dir, "--output=dangling.com zel.cfg zel.com");
  EXPECT_EQ(dangling.status, 254);
  EXPECT_EQ(dangling.errors, "zelcust: dangling.com: a symbolic link to a file that does not exist\n");
  EXPECT_FALSE(std::filesystem::exists(s.dir.file("missing.com")));
}

TEST(OptionSafety, AnAttributeThatCannotBeKeptStopsTheRun) {
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  const struct {
    const char* attribute;
    const char* error;
    int status;
  } cases[] = {
      {"system.posix_acl_access", "ENOSPC", 254}, {"system.posix_acl_access", "EPERM", 254},
      {"user.zelcust", "EIO", 254},              {"user.zelcust", "EDQUOT", 254},
      {"trusted.zelcust", "ENOSPC", 254},        {"trusted.zelcust", "EPERM", 0},
      {"security.zelcust", "EOPNOTSUPP", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + " " + c.error);
    Example s;
    const std::string target = s.dir.file("zel.com");
    const std::string value = std::string(c.attribute).starts_with("system.") ? test::acl_for_nobody() : "kept";
    if (::setxattr(target.c_str(), c.attribute, value.data(), value.size(), 0) != 0)
      GTEST_SKIP() << "cannot set " << c.attribute << " here: " << std::strerror(errno);
    BinaryRun r = run_shell(s.dir, kStrace + " -o /dev/null -e inject=fsetxattr:error=" + c.error + " " + kZelcust +
                                       " zel.cfg zel.com");
    EXPECT_EQ(r.status, c.status) << r.errors;
    EXPECT_TRUE(has(r.errors, c.attribute)) << r.errors;
    if (c.status == 0) {
      EXPECT_TRUE(has(r.errors, "zelcust: warning: zel.com: the attribute " + std::string(c.attribute) +
                                    " was not kept"))
          << r.errors;
      EXPECT_TRUE(s.target() == s.image());
      // With a backup, which lacks it too, it is said once.
      write_file(target, s.old);
      ASSERT_EQ(::setxattr(target.c_str(), c.attribute, value.data(), value.size(), 0), 0);
      BinaryRun backup = run_shell(s.dir, kStrace + " -o /dev/null -e inject=fsetxattr:error=" + c.error + " " +
                                              kZelcust + " --backup zel.cfg zel.com");
      EXPECT_EQ(backup.status, 0) << backup.errors;
      const std::string warning = "zelcust: warning: zel.com: the attribute " + std::string(c.attribute);
      EXPECT_EQ(backup.errors.find(warning), backup.errors.rfind(warning)) << backup.errors;
    } else {
      EXPECT_TRUE(r.output.ends_with(format(sjis(Text::kTargetCannotWrite), {"zel.com"}))) << test::utf8(r.output);
      EXPECT_TRUE(s.target() == s.old);
      char kept[256];
      EXPECT_EQ(::getxattr(target.c_str(), c.attribute, kept, sizeof kept), static_cast<ssize_t>(value.size()));
    }
    EXPECT_TRUE(leftovers(s.dir.path()).empty());
  }
}

TEST(OptionSafety, AttributesAreListedAndRemovedOrTheRunStops) {
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  Example s;
  // A file system without attributes has none to keep; one that cannot
  // list them cannot keep them.
  for (const auto& [error, status] : {std::pair{"EOPNOTSUPP", 0}, std::pair{"EIO", 254}}) {
    SCOPED_TRACE(error);
    write_file(s.dir.file("zel.com"), s.old);
    BinaryRun r = run_shell(s.dir, kStrace + " -o /dev/null -e inject=flistxattr:error=" + error + " " + kZelcust +
                                       " zel.cfg zel.com");
    EXPECT_EQ(r.status, status) << r.errors;
    EXPECT_TRUE(s.target() == (status == 0 ? s.image() : s.old));
  }
  // The folder's default ACL gives the new file one that the old file has
  // not: it is taken away, and a run that cannot take it away stops.
  const std::string acl = test::acl_for_nobody();
  if (::setxattr(s.dir.path().c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "no default ACLs here: " << std::strerror(errno);
  char value[256];
  for (const auto& [inject, status] : {std::pair{"", 0}, std::pair{"-e inject=fremovexattr:error=EPERM ", 254}}) {
    SCOPED_TRACE(inject);
    write_file(s.dir.file("zel.com"), s.old);
    ASSERT_EQ(::removexattr(s.dir.file("zel.com").c_str(), "system.posix_acl_access"), 0);
    BinaryRun r = run_shell(s.dir, kStrace + " -o /dev/null " + inject + kZelcust + " zel.cfg zel.com");
    EXPECT_EQ(r.status, status) << r.errors;
    EXPECT_EQ(::getxattr(s.dir.file("zel.com").c_str(), "system.posix_acl_access", value, sizeof value), -1);
    EXPECT_TRUE(s.target() == (status == 0 ? s.image() : s.old));
    EXPECT_TRUE(leftovers(s.dir.path()).empty());
  }
}

// The index, among the run's openat calls, of the one that makes its
// temporary file without a name, so that it can be made to fail and the run
// take a named one.
std::string unnamed_open_index(const Example& s, const std::string& args) {
  BinaryRun r = run_shell(s.dir, kStrace + " -o trace.txt -e trace=openat " + kZelcust + " " + args + " > /dev/null");
  std::istringstream trace(read_file(s.dir.file("trace.txt")));
  ::unlink(s.dir.file("trace.txt").c_str());
  write_file(s.dir.file("zel.com"), s.old);
  int index = 0;
  for (std::string line; std::getline(trace, line);) {
    if (!line.starts_with("openat(")) continue;
    ++index;
    if (has(line, "O_TMPFILE")) return std::to_string(index);
  }
  return "";
}

TEST(OptionSafety, EveryEndingSignalRemovesANamedTemporaryFile) {
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  Example s;
  const std::string index = unnamed_open_index(s, "zel.cfg zel.com");
  ASSERT_FALSE(index.empty());
  const std::string named = " -e inject=openat:error=EOPNOTSUPP:when=" + index;
  // Without an unnamed file the run still writes, through a named one.
  BinaryRun plain = run_shell(s.dir, kStrace + " -o /dev/null -e trace=openat" + named + " " + kZelcust + " zel.cfg zel.com");
  EXPECT_EQ(plain.status, 0) << plain.errors;
  EXPECT_TRUE(s.target() == s.image());
  for (int sig : {SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(sig);
    write_file(s.dir.file("zel.com"), s.old);
    // The first fsync is that of the new file, which has its name by then.
    BinaryRun r = run_shell(s.dir, kStrace + " -o /dev/null -e trace=openat,fsync" + named +
                                       " -e inject=fsync:signal=" + std::to_string(sig) + ":when=1 " + kZelcust +
                                       " zel.cfg zel.com");
    EXPECT_EQ(r.status, 128 + sig) << r.errors;
    EXPECT_TRUE(s.target() == s.old);
    EXPECT_TRUE(leftovers(s.dir.path()).empty()) << testing::PrintToString(leftovers(s.dir.path()));
  }
}

TEST(OptionSafety, AStaleTemporaryFileIsRemovedOnlyWhenNoRunHoldsIt) {
  if (!have("strace") || !have("flock")) GTEST_SKIP() << "strace and flock(1) are needed";
  Example s;
  // Killed between the name and the rename: the new file is left.
  BinaryRun killed = run_shell(s.dir, kStrace + " -o /dev/null -e trace=renameat -e inject=renameat:signal=SIGKILL " +
                                          kZelcust + " zel.cfg zel.com");
  EXPECT_EQ(killed.status, 128 + SIGKILL);
  const std::vector<std::string> stale = leftovers(s.dir.path());
  ASSERT_EQ(stale.size(), 1u);
  EXPECT_TRUE(s.target() == s.old);
  // What is not a stale temporary file of this user's runs stays.
  write_file(s.dir.file(".zelcust-short"), "not of the pattern");
  write_file(s.dir.file(".zelcust-others"), "another user's");
  ASSERT_EQ(::chown(s.dir.file(".zelcust-others").c_str(), 65534, 65534), 0);
  std::filesystem::create_symlink("zel.cfg", s.dir.file(".zelcust-linked"));
  ASSERT_EQ(::mkfifo(s.dir.file(".zelcust-fifo00").c_str(), 0600), 0);
  write_file(s.dir.file(".zelcust-locked"), "a live run's");
  BinaryRun next = run_shell(s.dir, "flock -o .zelcust-locked sleep 3 > /dev/null 2>&1 & f=$!; " + until_locked(".zelcust-locked") + "timeout 20 " + kZelcust +
                                        " zel.cfg zel.com; s=$?; kill $f; wait; exit $s");
  EXPECT_EQ(next.status, 0) << next.errors;
  EXPECT_TRUE(s.target() == s.image());
  std::vector<std::string> left = leftovers(s.dir.path());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".zelcust-fifo00", ".zelcust-linked", ".zelcust-locked",
                                            ".zelcust-others", ".zelcust-short"}));
}

// The image a configuration gives on a program file of `old` bytes; empty
// where the run fails.
std::string image_of(const std::string& config, const std::string& old) {
  TempDir dir;
  write_file(dir.file("other.cfg"), config);
  write_file(dir.file("zel.com"), old);
  return run_binary(dir, "other.cfg zel.com").status == 0 ? read_file(dir.file("zel.com")) : std::string();
}

// Starts zelcust in `dir` with the options in `mode` on `config` and
// zel.com, its output thrown away.
pid_t start_run(const TempDir& dir, const char* mode, const char* config) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (::chdir(dir.path().c_str()) != 0) _exit(126);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  std::vector<std::string> words = {"zelcust"};
  std::istringstream options(mode);
  for (std::string w; options >> w;) words.push_back(w);
  words.push_back(config);
  words.push_back("zel.com");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  ::execv(ZELCUST_BINARY, argv.data());
  _exit(127);
}

TEST(OptionSafety, MixedRunsOnOneFileLeaveCompleteImages) {
  // Rounds of plain, --backup and --in-place runs of two configurations on
  // one program file at once, some ended by signals (SIGKILL only where the
  // run replaces the file: one in place is not atomic). After every round the
  // file and its backup are whole: the old bytes or one of the two images.
  Example s;
  write_file(s.dir.file("other.cfg"), "*TREEDIR\nC=other\n");
  const std::string image = s.image();
  const std::string other_image = image_of("*TREEDIR\nC=other\n", s.old);
  ASSERT_FALSE(other_image.empty());
  auto whole = [&](const std::string& bytes) { return bytes == s.old || bytes == image || bytes == other_image; };
  std::mt19937 random(20261221);
  const char* const modes[] = {"", "--backup", "--in-place", "--in-place --backup"};
  const int signals[] = {SIGTERM, SIGINT, SIGHUP, SIGKILL};
  bool killed = false;  // a run was killed, whose temporary file may be left
  int ended_by_signal = 0, cleared = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::pair<pid_t, int>> runs;  // and the signal it gets, or 0
    for (int i = 0; i < 8; ++i) {
      const char* mode = modes[random() % 4];
      const bool in_place = std::string_view(mode).starts_with("--in-place");
      int sig = random() % 3 == 0 ? signals[random() % 4] : 0;
      if (sig == SIGKILL && in_place) sig = SIGTERM;
      runs.push_back({start_run(s.dir, mode, i % 2 ? "other.cfg" : "zel.cfg"), sig});
    }
    for (const auto& [pid, sig] : runs) {
      if (!sig) continue;
      ::usleep(static_cast<useconds_t>(random() % 3000));
      ::kill(pid, sig);
      killed = killed || sig == SIGKILL;
    }
    for (const auto& [pid, sig] : runs) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      if (WIFSIGNALED(status)) {
        ++ended_by_signal;
        EXPECT_EQ(WTERMSIG(status), sig);
      } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 254) << WEXITSTATUS(status);
      }
    }
    EXPECT_TRUE(whole(s.target())) << s.target().size();
    if (std::filesystem::exists(s.dir.file("zel.com~"))) {
      EXPECT_TRUE(whole(read_file(s.dir.file("zel.com~")))) << read_file(s.dir.file("zel.com~")).size();
    }
    if (!leftovers(s.dir.path()).empty()) {
      EXPECT_TRUE(killed) << testing::PrintToString(leftovers(s.dir.path()));
      // The next run clears what a killed one left.
      EXPECT_EQ(run_binary(s.dir, "zel.cfg zel.com").status, 0);
      EXPECT_TRUE(leftovers(s.dir.path()).empty());
      ++cleared;
    }
  }
  // The series met what it is for: runs ended by signals part-way.
  EXPECT_GT(ended_by_signal, 10);
  std::printf("%d runs ended by a signal, %d rounds left a temporary file\n", ended_by_signal, cleared);
}

}  // namespace
}  // namespace zel
