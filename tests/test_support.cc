// SPDX-License-Identifier: MIT
#include "test_support.h"

#include <iconv.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/messages.h"
#include "image/layout.h"

namespace zel::test {

// Supplies the surroundings of a test run: scratch directories, files, shell runs with captured
// streams, and byte conversions. run_binary goes through run_shell, which works inside a TempDir
// and returns the status with both streams. Example builds on these, and its image() compiles in a
// second directory, so the first stays as the test left it.
ssize_t FailingIo::write(int fd, const void* data, size_t size) {
  if (budget_ == 0) {
    errno = ENOSPC;
    return -1;
  }
  // The write that crosses the budget is cut short, not refused: with 10 left, a write of 16
  // passes 10 on and the next call fails with ENOSPC.
  const size_t n = std::min(size, budget_);
  budget_ -= n;
  return ::write(fd, data, n);
}

std::string standin_head() {
  std::string head(kHeadSize, '\0');
  // The filler differs from byte to byte (1, 8, 15, wrapping at 256), so shifted or overwritten
  // head bytes show up in a comparison.
  for (size_t i = 0; i < head.size(); ++i) head[i] = static_cast<char>(i * 7 + 1);
  head.replace(kVersionMarkOffset, kVersionMark.size(), kVersionMark);
  return head;
}

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and the path is only known
  // afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "zelcust-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken rights away from the directory; without the owner's bits its entries
  // could not be removed. The error_code overloads report failures without throwing, as a
  // destructor must not.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

// A line "Error my file.cfg 12:text" gives "my file.cfg:12:name": the source ends at the last
// blank before the colon, so a name may contain blanks. The error is found by comparing the whole
// message text with that of each code.
std::vector<std::string> diagnostics_of(const std::string& output) {
  std::vector<std::string> found;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("Error ")) continue;
    size_t colon = line.find(':', 6);
    std::string where = line.substr(6, colon - 6);
    std::string message = line.substr(colon + 1);
    std::string name = "(unknown message)";
    for (int c = 1; c < kErrorCodeCount; ++c)
      if (error_message(c) == message) name = error_name(static_cast<Error>(c));
    size_t blank = where.rfind(' ');
    found.push_back(where.substr(0, blank) + ":" + where.substr(blank + 1) + ":" + name);
  }
  return found;
}

BinaryRun run_shell(const TempDir& dir, const std::string& command) {
  char errors[] = "/tmp/zelcust-stderr-XXXXXX";
  int fd = mkstemp(errors);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  close(fd);
  // The contract's environment unless the command says otherwise: the C
  // locale, whatever the machine's (a UTF-8 one turns the console to UTF-8).
  const std::string line = "cd '" + dir.path() + "' && export LC_ALL=C && unset LANGUAGE ZELCUST_CHARSET ZELCUST_LANG && { " +
                           command + "; } 2>" + errors;
  FILE* p = popen(line.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  // The error file is read after pclose has waited for the shell. The status is -1 only where the
  // shell itself did not exit normally.
  BinaryRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, read_file(errors)};
  unlink(errors);
  return r;
}

BinaryRun run_binary(const TempDir& dir, const std::string& args, const char* binary) {
  return run_shell(dir, "'" + std::string(binary) + "' " + args);
}

std::string numbered(const std::string& prefix, int first, int end, const std::string& suffix) {
  std::string s;
  for (int i = first; i < end; ++i) s += prefix + std::to_string(i) + suffix + "\n";
  return s;
}

namespace {
// iconv counts `dl` down as it writes, so the size less `dl` is the length produced: a two-byte
// kana gets 24 bytes of room, leaves 21, and the result is cut to 3.
std::string convert(const std::string& in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  std::string src = in, out(in.size() * 4 + 16, '\0');
  char* s = src.data();
  char* d = out.data();
  size_t sl = src.size(), dl = out.size();
  iconv(cd, &s, &sl, &d, &dl);
  iconv_close(cd);
  out.resize(out.size() - dl);
  return out;
}
}  // namespace

std::string acl(std::initializer_list<std::array<uint32_t, 3>> entries) {
  std::string value;
  // Appends the low `bytes` bytes of v, lowest first, whatever the machine's byte order: 65534 in
  // 4 bytes is FE FF 00 00.
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) value += static_cast<char>(v >> (8 * i));
  };
  put(2, 4);
  for (const auto& [tag, perm, id] : entries) {
    put(tag, 2);
    put(perm, 2);
    put(id, 4);
  }
  return value;
}

std::string acl_for_nobody() {
  // The 0x10 entry is the mask, required once a user is named; its 6 lets that user's read and
  // write through.
  return acl({{0x01, 6, kAclNoId}, {0x02, 6, 65534}, {0x04, 4, kAclNoId}, {0x10, 6, kAclNoId}, {0x20, 0, kAclNoId}});
}

std::string utf8(const std::string& sjis) { return convert(sjis, "UTF-8", "CP932"); }
std::string sjis_of(const std::string& utf8) { return convert(utf8, "CP932", "UTF-8"); }

const std::string kZelcust = std::string("'") + ZELCUST_BINARY + "'";
const std::string kStrace = "ASAN_OPTIONS=detect_leaks=0 strace";

// The temporary directory lives until the full expression ends, so it's still there while the
// shell runs.
bool have(const std::string& tool) { return run_shell(TempDir(), "command -v " + tool).status == 0; }

// Names come in the directory's order, which is unspecified.
std::vector<std::string> leftovers(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().starts_with(".zelcust")) names.push_back(e.path().filename());
  return names;
}

// mkdtemp creates the directory for its owner alone, hence the chmod to 0755 at the end.
Example::Example() {
  for (const char* name : {"zel.cfg", "keys.cfg"})
    write_file(dir.file(name), read_file(std::string(ZELCUST_SOURCE_DIR) + "/examples/" + name));
  write_file(dir.file("zel.com"), old);
  ::chmod(dir.path().c_str(), 0755);
}

// Copies the configuration as it now stands in `dir`, with a test's edits, but starts from `old`,
// so the result doesn't depend on what has since happened to the target.
std::string Example::image() const {
  TempDir clean;
  for (const char* name : {"zel.cfg", "keys.cfg"}) write_file(clean.file(name), read_file(dir.file(name)));
  write_file(clean.file("zel.com"), old);
  BinaryRun r = run_binary(clean, "zel.cfg zel.com");
  if (r.status != 0) throw std::runtime_error("the example does not compile: " + r.errors);
  return read_file(clean.file("zel.com"));
}

}  // namespace zel::test
