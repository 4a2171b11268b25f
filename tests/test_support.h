// Helpers shared by the tests: a stand-in program file, temporary
// directories, in-process runs over configurations served from memory, and
// the image blocks of a result by name.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/layout.h"
#include "reader/pass.h"

namespace zel::test {

// ZEL's program file is not part of the project: a 463-byte head with the
// version mark at byte 428 stands in for it.
std::string standin_head();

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

struct Result {
  int status = 0;
  std::string output;  // the console bytes
  std::string image;   // the target file after the run
  // "source line:code" for every diagnostic line, in order.
  std::vector<std::string> diagnostics() const;
  ImageView view() const { return ImageView(image); }
  // Element i of a word block (0 when outside).
  uint16_t word(Block b, uint32_t i = 0) const;
  std::string block(Block b) const;
};

// Runs the program in this process on `files` (the first is "zel.cfg"
// unless named otherwise in `args`) with a fresh stand-in target.
Result compile(const std::map<std::string, std::string>& files,
               std::vector<std::string> args = {});
// The same with one configuration file named zel.cfg.
Result compile(const std::string& config, std::vector<std::string> args = {});

// Every compile() of this process that wrote an image: its files and the
// image. The round trip through zeldump --config takes them all.
struct CleanCompile {
  std::map<std::string, std::string> files;
  std::string image;
};
std::vector<CleanCompile>& clean_compiles();

// Lines prefix + i + suffix for i from `first` up to `end`, one per line:
// numbered(">m", 0, 3) is ">m0\n>m1\n>m2\n".
std::string numbered(const std::string& prefix, int first, int end, const std::string& suffix = "");

// A run of a program of this project as the system sees it.
struct BinaryRun {
  int status;          // the shell's: 128 + the signal for a run killed by one
  std::string output;  // standard output
  std::string errors;  // standard error
};
// Runs `binary` with the shell words `args` in `dir`; `args` may end with
// redirections.
BinaryRun run_binary(const TempDir& dir, const std::string& args, const char* binary = ZELCUST_BINARY);
// Runs a shell command line in `dir`.
BinaryRun run_shell(const TempDir& dir, const std::string& command);

// Console bytes (Shift_JIS) as UTF-8, for readable expectations.
std::string utf8(const std::string& sjis);
// UTF-8 text as Shift_JIS bytes.
std::string sjis_of(const std::string& utf8);

}  // namespace zel::test

namespace zel::test {

// What the reader hands the sections: every statement of both passes as
// "pass section key=value @source:line" ("key" alone without a value part),
// and the console output.
struct Recording {
  std::vector<std::string> statements;
  std::vector<std::string> copies;  // the statement copy of each
  std::string output;
  int status = 0;  // the status of a fatal stop, else 0
  std::vector<std::string> diagnostics() const;
  // The statements of one pass only, without the pass number.
  std::vector<std::string> of_pass(int pass) const;
};
Recording record(const std::map<std::string, std::string>& files, uint64_t read_budget = kReadBudget);
Recording record(const std::string& config);

}  // namespace zel::test
