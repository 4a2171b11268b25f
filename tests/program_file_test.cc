// SPDX-License-Identifier: MIT
// The program file is never lost: the zelcust binary under real faults (a
// small file system, a directory it may not write, read errors, pipes and
// FIFOs, a standard output that fails, signals, memory that runs out), made
// with strace's fault injection and a preloaded allocator where the machine
// cannot make them otherwise.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "base/format.h"
#include "base/messages.h"
#include "driver/run.h"
#include "platform/disk_files.h"
#include "image/layout.h"
#include "test_support.h"

namespace zel {
namespace {

using test::BinaryRun;
using test::read_file;
using test::run_binary;
using test::run_shell;
using test::TempDir;
using test::write_file;

using test::Example;
using test::have;
using test::kStrace;
using test::kZelcust;
using test::leftovers;

// A tmpfs of its own, mounted for the test's life; `ok` is false where the
// machine refuses to mount one.
class SmallFs {
 public:
  explicit SmallFs(const std::string& options) {
    ok = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!ok) why = std::strerror(errno);
  }
  ~SmallFs() {
    if (ok) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  std::string file(const std::string& name) const { return dir_.file(name); }
  const std::string& path() const { return dir_.path(); }
  bool ok = false;
  std::string why;

 private:
  TempDir dir_;
};

TEST(ProgramFile, NoTemporaryFileMeansNothingIsWritten) {
  // A directory the user may not write, a file system without a free inode:
  // the target is never rewritten in place.
  Example s;
  const std::string cannot_create = format(sjis(Text::kTempCannotCreate), {"zel.com"});
  if (::geteuid() == 0 && have("setpriv")) {
    ::chmod(s.dir.file("zel.com").c_str(), 0666);
    BinaryRun r = run_shell(s.dir, "setpriv --reuid=65534 --regid=65534 --clear-groups " + kZelcust +
                                       " zel.cfg zel.com");
    EXPECT_EQ(r.status, 254) << r.errors;
    EXPECT_TRUE(r.output.ends_with(cannot_create)) << test::utf8(r.output);
    EXPECT_NE(r.errors.find("Permission denied"), std::string::npos) << r.errors;
    EXPECT_TRUE(s.target() == s.old);

    // A write bit that is not the caller's: the file cannot be opened for
    // writing, whatever the directory allows.
    ::chmod(s.dir.file("zel.com").c_str(), 0644);
    ::chmod(s.dir.path().c_str(), 0777);
    BinaryRun owner = run_shell(s.dir, "setpriv --reuid=65534 --regid=65534 --clear-groups " + kZelcust +
                                           " zel.cfg zel.com");
    ::chmod(s.dir.path().c_str(), 0755);
    EXPECT_EQ(owner.status, 254) << owner.errors;
    EXPECT_TRUE(owner.output.ends_with(format(sjis(Text::kTargetCannotOpen), {"zel.com"})));
    EXPECT_TRUE(s.target() == s.old);
  } else if (::geteuid() != 0) {
    ::chmod(s.dir.path().c_str(), 0555);
    BinaryRun r = run_binary(s.dir, "zel.cfg zel.com");
    ::chmod(s.dir.path().c_str(), 0755);
    EXPECT_EQ(r.status, 254) << r.errors;
    EXPECT_TRUE(s.target() == s.old);
  }

  SmallFs fs("size=1m,nr_inodes=2");  // the root and the target
  if (!fs.ok) GTEST_SKIP() << "cannot mount a tmpfs: " << fs.why;
  write_file(fs.file("zel.com"), s.old);
  BinaryRun r = run_binary(s.dir, "zel.cfg '" + fs.file("zel.com") + "'");
  EXPECT_EQ(r.status, 254) << r.errors;
  EXPECT_TRUE(r.output.ends_with(format(sjis(Text::kTempCannotCreate), {fs.file("zel.com")})));
  EXPECT_NE(r.errors.find(std::strerror(ENOSPC)), std::string::npos) << r.errors;
  EXPECT_EQ(read_file(fs.file("zel.com")), s.old);
  EXPECT_TRUE(leftovers(fs.path()).empty());
}

TEST(ProgramFile, AFullFileSystemKeepsTheOldFile) {
  Example s;
  SmallFs fs("size=64k");
  if (!fs.ok) GTEST_SKIP() << "cannot mount a tmpfs: " << fs.why;
  write_file(fs.file("zel.com"), s.old);
  {
    // Fill what is left.
    std::ofstream filler(fs.file("filler"), std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
  }
  BinaryRun r = run_binary(s.dir, "zel.cfg '" + fs.file("zel.com") + "'");
  EXPECT_EQ(r.status, 254) << r.errors;
  EXPECT_TRUE(r.output.ends_with(format(sjis(Text::kTargetCannotWrite), {fs.file("zel.com")})));
  EXPECT_EQ(read_file(fs.file("zel.com")), s.old);
  EXPECT_TRUE(leftovers(fs.path()).empty());
}

TEST(ProgramFile, AReadErrorStopsTheRun) {
  Example s;
  // Reading /proc/self/mem at its start fails with EIO.
  BinaryRun mem = run_binary(s.dir, "/proc/self/mem zel.com");
  EXPECT_EQ(mem.status, 4);
  EXPECT_TRUE(mem.output.ends_with(format(sjis(Text::kFileCannotRead), {"/proc/self/mem"})))
      << test::utf8(mem.output);
  EXPECT_EQ(mem.errors, "zelcust: /proc/self/mem: " + std::string(std::strerror(EIO)) + "\n");
  EXPECT_TRUE(s.target() == s.old);

  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  // The first read of the configuration, which looks whether it is a
  // program file, fails: that is a read error too, though a later read
  // would work.
  BinaryRun first = run_shell(s.dir, kStrace + " -o /dev/null -P zel.cfg -e inject=read,pread64:error=EIO:when=1 " +
                                         kZelcust + " zel.cfg zel.com");
  EXPECT_EQ(first.status, 4) << first.errors;
  EXPECT_TRUE(first.output.ends_with(format(sjis(Text::kFileCannotRead), {"zel.cfg"}))) << test::utf8(first.output);
  EXPECT_TRUE(s.target() == s.old);
  // The program file's head cannot be read: nothing is written.
  BinaryRun head = run_shell(s.dir, kStrace + " -o /dev/null -P zel.com -e inject=pread64:error=EIO " + kZelcust +
                                        " zel.cfg zel.com");
  EXPECT_EQ(head.status, 254) << head.errors;
  EXPECT_TRUE(head.errors.ends_with("zelcust: zel.com: " + std::string(std::strerror(EIO)) + "\n")) << head.errors;
  EXPECT_TRUE(s.target() == s.old);
  // A failing read of an #include file, part-way through pass 1.
  BinaryRun inc = run_shell(s.dir, kStrace + " -o /dev/null -P '" + s.dir.file("keys.cfg") + "' -e inject=read,pread64:error=EIO " + kZelcust +
                                       " zel.cfg zel.com");
  EXPECT_EQ(inc.status, 4) << inc.errors;
  EXPECT_TRUE(inc.output.ends_with(format(sjis(Text::kFileCannotRead), {"keys.cfg"})))
      << test::utf8(inc.output);
  EXPECT_TRUE(s.target() == s.old);
}

TEST(ProgramFile, AConfigurationFromAPipeOrAFifoIsReadOnce) {
  Example s;
  const std::string image = s.image();
  BinaryRun piped = run_shell(s.dir, "cat zel.cfg | " + kZelcust + " /dev/stdin zel.com");
  EXPECT_EQ(piped.status, 0) << piped.errors;
  EXPECT_TRUE(s.target() == image);

  write_file(s.dir.file("zel.com"), s.old);
  ASSERT_EQ(::mkfifo(s.dir.file("fifo.cfg").c_str(), 0644), 0);
  BinaryRun fifo = run_shell(s.dir, "cat zel.cfg > fifo.cfg & " + kZelcust + " fifo.cfg zel.com; s=$?; wait; exit $s");
  EXPECT_EQ(fifo.status, 0) << fifo.errors;
  EXPECT_TRUE(s.target() == image);

  // An #include of the same pipe in both passes reads what was kept.
  write_file(s.dir.file("zel.com"), s.old);
  write_file(s.dir.file("top.cfg"), "#include,/dev/stdin\n");
  BinaryRun included = run_shell(s.dir, "cat zel.cfg | " + kZelcust + " top.cfg zel.com");
  EXPECT_EQ(included.status, 0) << included.errors;
  EXPECT_TRUE(s.target() == image);
}

TEST(ProgramFile, APipeIsKeptInAFileWithoutAName) {
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  Example s;
  TempDir spool;
  BinaryRun r = run_shell(s.dir, "cat zel.cfg | TMPDIR='" + spool.path() + "' " + kStrace +
                                     " -o trace.txt -e trace=openat,unlink,unlinkat " + kZelcust + " /dev/stdin zel.com");
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string trace = read_file(s.dir.file("trace.txt"));
  EXPECT_NE(trace.find("O_TMPFILE"), std::string::npos);
  EXPECT_EQ(trace.find("zelcust-spool"), std::string::npos);
}

TEST(ProgramFile, APipeThatCannotBeKeptIsAReadError) {
  // No room where the pipe's bytes would be kept: status 4, nothing written.
  Example s;
  SmallFs fs("size=16k");
  if (!fs.ok) GTEST_SKIP() << "cannot mount a tmpfs: " << fs.why;
  write_file(s.dir.file("big.cfg"), read_file(s.dir.file("zel.cfg")) + std::string(100000, ';') + "\n");
  BinaryRun r = run_shell(s.dir, "cat big.cfg | TMPDIR='" + fs.path() + "' " + kZelcust + " /dev/stdin zel.com");
  EXPECT_EQ(r.status, 4) << r.errors;
  EXPECT_TRUE(r.output.ends_with(format(sjis(Text::kFileCannotRead), {"/dev/stdin"}))) << test::utf8(r.output);
  EXPECT_EQ(r.errors, "zelcust: /dev/stdin: cannot keep its bytes in " + fs.path() + ": " +
                          std::strerror(ENOSPC) + "\n");
  EXPECT_TRUE(s.target() == s.old);
  // Nor where TMPDIR names no folder.
  BinaryRun missing = run_shell(s.dir, "cat zel.cfg | TMPDIR=/nonexistent " + kZelcust + " - zel.com");
  EXPECT_EQ(missing.status, 4) << missing.errors;
  EXPECT_TRUE(missing.output.ends_with(format(sjis(Text::kFileCannotRead), {"-"}))) << test::utf8(missing.output);
  EXPECT_EQ(missing.errors, "zelcust: -: cannot keep its bytes in /nonexistent: " + std::string(std::strerror(ENOENT)) + "\n");
  EXPECT_TRUE(s.target() == s.old);
}

TEST(ProgramFile, ANonBlockingStandardInputIsReadWhole) {
  // The writer is slow, and standard input was left non-blocking: the run
  // waits for its bytes.
  if (!have("python3")) GTEST_SKIP() << "python3 makes the descriptor non-blocking";
  Example s;
  const std::string image = s.image();
  BinaryRun r = run_shell(s.dir, "(sleep 0.3; cat zel.cfg) | python3 -c 'import os, sys; os.set_blocking(0, False); "
                                 "os.execv(sys.argv[1], sys.argv[1:])' " + kZelcust + " - zel.com");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(s.target() == image);
}

TEST(ProgramFile, AReadErrorOnAPipeIsOneToo) {
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  Example s;
  ASSERT_EQ(::mkfifo(s.dir.file("fifo.cfg").c_str(), 0644), 0);
  BinaryRun r = run_shell(s.dir, "cat zel.cfg > fifo.cfg & " + kStrace + " -o /dev/null -P '" + s.dir.file("fifo.cfg") +
                                     "' -e inject=read:error=EIO:when=1 " + kZelcust + " fifo.cfg zel.com; s=$?; wait; exit $s");
  EXPECT_EQ(r.status, 4) << r.errors;
  EXPECT_TRUE(r.output.ends_with(format(sjis(Text::kFileCannotRead), {"fifo.cfg"}))) << test::utf8(r.output);
  EXPECT_TRUE(s.target() == s.old);
}

TEST(ProgramFile, AnotherUserKeepsTheGroupItMayKeep) {
  // A user who is not the file's owner but in its group: the new file is
  // the user's, and keeps the group.
  if (::geteuid() != 0 || !have("setpriv")) GTEST_SKIP() << "runs as another user: needs root and setpriv";
  Example s;
  ASSERT_EQ(::chown(s.dir.file("zel.com").c_str(), 0, 4321), 0);
  ASSERT_EQ(::chmod(s.dir.file("zel.com").c_str(), 0664), 0);
  ::chmod(s.dir.path().c_str(), 0777);
  BinaryRun r = run_shell(s.dir, "setpriv --reuid=65534 --regid=65534 --groups=4321 " + kZelcust + " zel.cfg zel.com");
  ::chmod(s.dir.path().c_str(), 0755);
  EXPECT_EQ(r.status, 0) << r.errors;
  struct stat st;
  ASSERT_EQ(::stat(s.dir.file("zel.com").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 4321u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_TRUE(s.target() == s.image());
}

TEST(ProgramFile, ALinkThatCannotBeReadLeadsNowhere) {
  // The link to the program file cannot be read: nothing is written, and
  // not through any other name.
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  Example s;
  ASSERT_EQ(::symlink("zel.com", s.dir.file("link.com").c_str()), 0);
  const BinaryRun r = run_shell(s.dir, kStrace + " -f -o /dev/null -e inject=readlink,readlinkat:error=EACCES " +
                                           kZelcust + " zel.cfg link.com");
  EXPECT_EQ(r.status, 254) << r.errors;
  EXPECT_TRUE(s.target() == s.old);
  EXPECT_TRUE(std::filesystem::is_symlink(s.dir.file("link.com")));
  EXPECT_EQ(test::leftovers(s.dir.path()), std::vector<std::string>{});
}

TEST(ProgramFile, TheProgramFileIsNoConfiguration) {
  // Arguments in the wrong order: ZEL's program file named as the
  // configuration, or the configuration and the output the same file.
  Example s;
  ASSERT_EQ(run_binary(s.dir, "zel.cfg zel.com").status, 0);
  const std::string customised = s.target();
  write_file(s.dir.file("copy.com"), customised);
  write_file(s.dir.file("plain.com"), std::string(kHeadSize, 'x'));  // no version mark
  std::filesystem::create_symlink("plain.com", s.dir.file("link.cfg"));
  ASSERT_EQ(::link(s.dir.file("plain.com").c_str(), s.dir.file("hard.cfg").c_str()), 0);
  const struct {
    const char* args;
    const char* input;
  } cases[] = {{"zel.com", "zel.com"},           // the default output file is the input
               {"copy.com zel.com", "copy.com"},  // the version mark
               {"link.cfg plain.com", "link.cfg"}, {"hard.cfg plain.com", "hard.cfg"}};  // the same file
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    BinaryRun r = run_binary(s.dir, c.args);
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.output.ends_with(format(sjis(Text::kInputIsProgramFile), {c.input}) +
                                   std::string(sjis(Text::kUsage1))))
        << test::utf8(r.output);
    EXPECT_EQ(r.output.find(sjis(Text::kPath1)), std::string::npos);  // no pass ran
    EXPECT_TRUE(s.target() == customised);
    EXPECT_EQ(read_file(s.dir.file("plain.com")), std::string(kHeadSize, 'x'));
    EXPECT_TRUE(leftovers(s.dir.path()).empty());
  }
}

TEST(ProgramFile, ADirectoryIsNoConfiguration) {
  Example s;
  BinaryRun r = run_binary(s.dir, ". zel.com");
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(r.output.ends_with(format(sjis(Text::kFileNotFound), {"."}))) << test::utf8(r.output);
  EXPECT_EQ(r.errors, "zelcust: .: " + std::string(std::strerror(EISDIR)) + "\n");
}

TEST(ProgramFile, AFileThatIsNotRegularIsKeptUpToABound) {
  TempDir dir;
  write_file(dir.file("zel.com"), test::standin_head());
  StringConsole out, err;
  DiskFiles files(1 << 16);
  FileIo io;
  Platform platform{out, files, io, err};
  EXPECT_EQ(run({"/dev/zero", dir.file("zel.com")}, platform), 4);
  EXPECT_TRUE(out.text().ends_with(format(sjis(Text::kFileTooLarge), {"/dev/zero"})));
  EXPECT_EQ(read_file(dir.file("zel.com")), test::standin_head());
}

// Runs zelcust with its standard output on a pipe whose reading end is
// already closed; returns the wait status.
int run_into_closed_pipe(const Example& s, const char* arg) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  ::close(fds[0]);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    if (::chdir(s.dir.path().c_str()) != 0) _exit(126);
    ::signal(SIGPIPE, SIG_DFL);
    execl(ZELCUST_BINARY, "zelcust", arg, "zel.cfg", "zel.com", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(fds[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(ProgramFile, AStandardOutputThatFailsIsAWriteError) {
  Example s;
  // Before the rename: nothing is written.
  int status = run_into_closed_pipe(s, "-k");
  EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 254) << status;
  EXPECT_TRUE(s.target() == s.old);
  EXPECT_TRUE(leftovers(s.dir.path()).empty());

  BinaryRun full = run_binary(s.dir, "-k zel.cfg zel.com > /dev/full");
  EXPECT_EQ(full.status, 254);
  EXPECT_EQ(full.errors, "zelcust: standard output: " + std::string(std::strerror(ENOSPC)) +
                             "; zel.com is unchanged\n");
  EXPECT_TRUE(s.target() == s.old);

  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  // After the rename (the first write to standard output goes before it):
  // the image stays, and the status says the rest was lost.
  BinaryRun after = run_shell(s.dir, kStrace + " -o /dev/null -P '" + s.dir.file("out.txt") + "' -e inject=write:error=EPIPE:when=2+ " +
                                         kZelcust + " -k zel.cfg zel.com > out.txt");
  EXPECT_EQ(after.status, static_cast<int>(ExitStatus::output_failed)) << after.errors;
  EXPECT_EQ(after.errors, "zelcust: standard output: " + std::string(std::strerror(EPIPE)) +
                              "; the image was written to zel.com\n");
  EXPECT_TRUE(s.target() == s.image());
  EXPECT_TRUE(leftovers(s.dir.path()).empty());
}

TEST(ProgramFile, SignalsRemoveTheTemporaryFile) {
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  Example s;
  const struct {
    const char* signal;
    int number;
    const char* call;  // the first of these comes while the temporary file exists
  } cases[] = {{"SIGINT", SIGINT, "fsync"}, {"SIGTERM", SIGTERM, "fsync"}, {"SIGHUP", SIGHUP, "fsync"},
               {"SIGTERM", SIGTERM, "write"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.signal) + " at " + c.call);
    // The first write and the first fsync of a run are those of the new image.
    BinaryRun r = run_shell(s.dir, std::string(kStrace + " -o /dev/null -e trace=") + c.call + " -e inject=" +
                                       c.call + ":signal=" + c.signal + ":when=1 " + kZelcust +
                                       " zel.cfg zel.com");
    EXPECT_EQ(r.status, 128 + c.number) << r.errors;
    EXPECT_TRUE(s.target() == s.old);
    EXPECT_TRUE(leftovers(s.dir.path()).empty()) << testing::PrintToString(leftovers(s.dir.path()));
  }
  // A run whose SIGHUP is ignored (nohup) is not ended by it.
  BinaryRun ignored = run_shell(s.dir, "trap '' HUP; " + kStrace + " -o /dev/null -e trace=fsync "
                                       "-e inject=fsync:signal=SIGHUP:when=1 " + kZelcust + " zel.cfg zel.com");
  EXPECT_EQ(ignored.status, 0) << ignored.errors;
  EXPECT_TRUE(s.target() == s.image());
}

TEST(ProgramFile, TheDirectoryIsSyncedAfterTheRename) {
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  Example s;
  BinaryRun r = run_shell(s.dir, kStrace + " -y -o trace.txt -e trace=rename,renameat,renameat2,fsync " + kZelcust +
                                     " zel.cfg zel.com");
  ASSERT_EQ(r.status, 0) << r.errors;
  std::istringstream trace(read_file(s.dir.file("trace.txt")));
  std::vector<std::string> calls;
  for (std::string line; std::getline(trace, line);)
    if (line.starts_with("rename") || line.starts_with("fsync")) calls.push_back(line);
  ASSERT_EQ(calls.size(), 3u) << testing::PrintToString(calls);
  // The new file, without a name until it is complete.
  EXPECT_TRUE(calls[0].starts_with("fsync(") && calls[0].find("(deleted)") != std::string::npos) << calls[0];
  EXPECT_TRUE(calls[1].starts_with("rename")) << calls[1];
  EXPECT_TRUE(calls[2].starts_with("fsync(") && calls[2].find("<" + s.dir.path() + ">)") != std::string::npos)
      << calls[2];
}

TEST(ProgramFile, OtherNamesOfTheFileAreWarnedOfOnStandardError) {
  Example s;
  ASSERT_EQ(::link(s.dir.file("zel.com").c_str(), s.dir.file("other.com").c_str()), 0);
  BinaryRun linked = run_binary(s.dir, "zel.cfg zel.com");
  EXPECT_EQ(linked.status, 0);
  // The run that wrote with a warning says so at its end.
  EXPECT_EQ(linked.errors, "zelcust: warning: zel.com has 2 names: only this one leads to the new image, "
                           "the others keep the old file\n" +
                               format(sjis(Text::kWrittenWithWarnings), {"zel.com", sjis(Text::kOneWarning)}));
  EXPECT_EQ(read_file(s.dir.file("other.com")), s.old);
  BinaryRun single = run_binary(s.dir, "zel.cfg zel.com");
  EXPECT_EQ(single.output, linked.output);  // standard output as ever
  EXPECT_EQ(single.errors, "");
}

TEST(ProgramFile, NoMemoryIsReportedOnEveryPath) {
  Example s;
  const std::string no_memory = std::string(sjis(Text::kNoMemory)) + "\n";
  if (have("strace")) {
    // An open that fails for lack of memory is not a missing file. (strace
    // matches an open by the name as the program writes it.)
    BinaryRun r = run_shell(s.dir, kStrace + " -o /dev/null -P zel.cfg -e inject=openat:error=ENOMEM " + kZelcust +
                                       " zel.cfg zel.com");
    EXPECT_EQ(r.status, 2) << r.errors;
    EXPECT_TRUE(r.output.ends_with(no_memory)) << test::utf8(r.output);
    EXPECT_TRUE(s.target() == s.old);
  }
#ifndef FAILING_MALLOC
  GTEST_SKIP() << "allocations cannot be made to fail in a sanitizer build";
#else
  const std::string image = s.image();
  const std::string preload = std::string("LD_PRELOAD='") + FAILING_MALLOC + "' ";
  BinaryRun counted = run_shell(s.dir, preload + "ZELCUST_COUNT_ALLOC=count.txt " + kZelcust + " -k zel.cfg zel.com");
  ASSERT_EQ(counted.status, 0);
  const int total = std::stoi(read_file(s.dir.file("count.txt")));
  ::unlink(s.dir.file("count.txt").c_str());
  ASSERT_GT(total, 10);
  // Every allocation up to the 400th, then a sample of the rest, each as
  // the first that fails (and all later ones), or as the only one. The
  // first of all is the C++ runtime's reserve for exceptions, made before
  // main: where it and all later ones fail, nothing can be thrown, and the
  // run must stop before it would.
  for (int n = 1; n <= total; n += n < 400 ? 1 : total / 100 + 1) {
    for (const char* mode : {"", "!"}) {
      SCOPED_TRACE(std::to_string(n) + mode);
      write_file(s.dir.file("zel.com"), s.old);
      BinaryRun r = run_shell(s.dir, preload + "ZELCUST_FAIL_ALLOC=" + std::to_string(n) + mode + " " + kZelcust +
                                         " -k zel.cfg zel.com");
      const std::string now = s.target();
      ASSERT_TRUE(r.status == 0 || r.status == 2 || r.status == 3) << r.status << " " << r.errors;
      if (r.status == 2) {
        EXPECT_TRUE(now == s.old) << now.size();
        EXPECT_TRUE(r.output.ends_with(no_memory)) << test::utf8(r.output);
        EXPECT_TRUE(r.output.starts_with(sjis(Text::kTitle))) << test::utf8(r.output);
      } else {
        EXPECT_TRUE(now == image) << now.size();
      }
      ASSERT_TRUE(leftovers(s.dir.path()).empty());
    }
  }
#endif
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

TEST(ProgramFile, InPlaceWritesAFileInADirectoryItMayNotWrite) {
  if (::geteuid() != 0 || !have("setpriv")) GTEST_SKIP() << "needs root and setpriv to be another user";
  Example s;
  const std::string image = s.image();
  ::chmod(s.dir.file("zel.com").c_str(), 0666);
  struct stat before;
  ASSERT_EQ(::stat(s.dir.file("zel.com").c_str(), &before), 0);
  const std::string as_nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups " + kZelcust;
  ASSERT_EQ(run_shell(s.dir, as_nobody + " zel.cfg zel.com").status, 254);
  ASSERT_EQ(::link(s.dir.file("zel.com").c_str(), s.dir.file("other-name.com").c_str()), 0);
  BinaryRun r = run_shell(s.dir, as_nobody + " --in-place zel.cfg zel.com");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");  // every name sees the new bytes: no warning
  EXPECT_EQ(read_file(s.dir.file("other-name.com")), image);
  EXPECT_EQ(s.target(), image);
  struct stat after;
  ASSERT_EQ(::stat(s.dir.file("zel.com").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, its own bytes
  EXPECT_EQ(after.st_mode, before.st_mode);
  // A backup needs a directory that may be written: none is made, and
  // nothing changes.
  write_file(s.dir.file("zel.com"), s.old);
  BinaryRun backup = run_shell(s.dir, as_nobody + " --in-place --backup zel.cfg zel.com");
  EXPECT_EQ(backup.status, 254);
  EXPECT_EQ(s.target(), s.old);
}

TEST(ProgramFile, InPlaceRestoresTheOldBytesWhenAWriteFails) {
  // The new image is far larger than the old file, and the file system has
  // room for only part of it.
  Example s;
  SmallFs fs("size=64k");
  if (!fs.ok) GTEST_SKIP() << "cannot mount a tmpfs: " << fs.why;
  write_file(fs.file("zel.com"), s.old);
  write_file(fs.file("filler"), std::string(56 * 1024, 'f'));  // leaves one page
  ASSERT_GT(s.image().size(), 8192u);
  BinaryRun r = run_binary(s.dir, "--in-place zel.cfg '" + fs.file("zel.com") + "'");
  EXPECT_EQ(r.status, 254) << r.errors;
  EXPECT_TRUE(r.output.ends_with(format(sjis(Text::kTargetCannotWrite), {fs.file("zel.com")})));
  EXPECT_NE(r.errors.find(std::strerror(ENOSPC)), std::string::npos) << r.errors;
  EXPECT_EQ(r.errors.find("DAMAGED"), std::string::npos) << r.errors;
  EXPECT_EQ(read_file(fs.file("zel.com")), s.old);

  // The new bytes written, but their sync fails: the old ones go back.
  if (!have("strace")) GTEST_SKIP() << "strace is not installed";
  const std::string traced = kStrace + " -o /dev/null -P zel.com -e inject=fsync:error=EIO";
  BinaryRun io = run_shell(s.dir, traced + ":when=1 " + kZelcust + " --in-place zel.cfg zel.com");
  EXPECT_EQ(io.status, 254) << io.errors;
  EXPECT_NE(io.errors.find(std::strerror(EIO)), std::string::npos) << io.errors;
  EXPECT_EQ(io.errors.find("DAMAGED"), std::string::npos) << io.errors;
  EXPECT_EQ(s.target(), s.old);
  // When the old bytes cannot be made sure of either, the run says so.
  BinaryRun lost = run_shell(s.dir, traced + " " + kZelcust + " --in-place zel.cfg zel.com");
  EXPECT_EQ(lost.status, 254);
  EXPECT_NE(lost.errors.find("the file is DAMAGED"), std::string::npos) << lost.errors;
}

TEST(ProgramFile, InPlaceWaitsForAnotherRun) {
  if (!have("flock")) GTEST_SKIP() << "flock(1) is not installed";
  Example s;
  const std::string image = s.image();
  // While another holds the lock, the file stays as it was; once it lets
  // go, the run writes.
  write_file(s.dir.file("old.com"), s.old);
  BinaryRun locked = run_shell(s.dir, "flock zel.com sh -c 'sleep 0.5; cmp -s zel.com old.com && echo held' & "
                                      "until ! flock -n zel.com true; do sleep 0.01; done; " + kZelcust +
                                      " --in-place zel.cfg zel.com > /dev/null; s=$?; wait; exit $s");
  EXPECT_EQ(locked.status, 0) << locked.errors;
  EXPECT_EQ(locked.output, "held\n");
  EXPECT_EQ(s.target(), image);
}

}  // namespace
}  // namespace zel
