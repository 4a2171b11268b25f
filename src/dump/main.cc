// SPDX-License-Identifier: MIT
// zeldump: shows, checks and recovers the custom data image of ZEL's
// program file.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/console.h"
#include "dump/config_writer.h"
#include "dump/diff.h"
#include "dump/listing.h"
#include "dump/self_check.h"
#include "image/image.h"
#include "image/layout.h"

namespace {

// The statuses, as the man page's table lists them.
constexpr int kListed = 0;
constexpr int kRefused = 1;      // cannot be read, not a program file, damaged, too large
constexpr int kUsage = 2;
constexpr int kNotAsWritten = 3;  // listed or written, but not what zelcust writes

constexpr const char* kUsageText =
    "Usage: zeldump [--config] FILE\n"
    "       zeldump --diff OLD NEW\n"
    "  FILE        ZEL's program file with a custom data image\n"
    "  --config    write a configuration that compiles back into the same image\n"
    "  --output-charset=sjis|utf-8\n"
    "              its encoding (default Shift_JIS, as zelcust reads it,\n"
    "              whatever the locale); read a UTF-8 one with\n"
    "              zelcust --input-charset=utf-8\n"
    "  --diff      what differs between two program files, by name and content:\n"
    "              0 the same bytes, 1 different, 2 trouble (as cmp and diff)\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 listed (or recovered exactly), 1 cannot be read, not a program\n"
    "file, damaged or too large, 2 usage, 3 listed or written but not what zelcust\n"
    "writes.\n";

void complain(const std::string& text) { std::fprintf(stderr, "zeldump: %s\n", text.c_str()); }

// Reads at most kLargestImageFile + 1 bytes of the file: a longer one is no
// image, whatever it holds (a device, a huge or sparse file).
bool read_bounded(const std::string& path, std::string& file) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    complain("cannot open " + path + ": " + std::strerror(errno));
    return false;
  }
  file.resize(zel::kLargestImageFile + 1);
  size_t got = 0;
  while (got < file.size()) {
    ssize_t n = ::read(fd, file.data() + got, file.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      complain("cannot read " + path + ": " + std::strerror(errno));
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  file.resize(got);
  if (got > zel::kLargestImageFile) {
    complain(path + ": larger than any program file with an image (" + std::to_string(zel::kLargestImageFile) +
             " bytes at most)");
    return false;
  }
  return true;
}

// A program file read and decoded, or null once the reason is on standard
// error.
std::unique_ptr<zel::DecodedImage> load(const std::string& path, std::string& file) {
  if (!read_bounded(path, file)) return nullptr;
  std::string error;
  auto image = zel::decode_image(file, error);
  if (!image) complain(path + ": damaged image: " + error);
  return image;
}

// A program file read and checked as a listing checks it, its bytes in
// `file`; null after the reason is on standard error.
std::unique_ptr<zel::DecodedImage> checked_image(const std::string& path, std::string& file) {
  auto image = load(path, file);
  if (!image) return nullptr;
  const zel::RecoveredConfig recovered = zel::recover_config(*image, file);
  for (const std::string& p : recovered.problems) complain(path + ": " + p);
  return recovered.problems.empty() ? std::move(image) : nullptr;
}

// zeldump --diff: the statuses of cmp and diff; 0 only for the same bytes.
int diff(const std::string& old_path, const std::string& new_path, zel::Console& out) {
  constexpr int kEqual = 0, kDifferent = 1, kTrouble = 2;
  std::string old_file, new_file;
  auto a = checked_image(old_path, old_file);
  auto b = checked_image(new_path, new_file);
  if (!a || !b) return kTrouble;
  const std::vector<std::string> lines = zel::diff_images(*a, *b);
  for (const std::string& line : lines) out.write(line + "\n");
  if (lines.empty() && old_file != new_file)
    out.write("the same parts, stored otherwise (or another head)\n");
  return old_file == new_file ? kEqual : kDifferent;
}

enum class Charset { sjis, utf8 };

// The recovered configuration in the encoding asked for, whatever the
// console and the locale: it is a file to compile, not a text to read; the
// lines that UTF-8 would not carry back become problems.
void write_recovered(zel::RecoveredConfig& recovered, Charset charset, zel::StandardOutput& standard) {
  if (charset == Charset::sjis) {
    standard.bytes().write(recovered.text);
    return;
  }
  zel::Utf8Console utf8(standard.bytes());
  utf8.write(recovered.text);
  for (const std::string& p : zel::lines_not_surviving_utf8(recovered.text)) recovered.problems.push_back(p);
}

int dump(const std::vector<std::string>& args, zel::StandardOutput& standard) {
  zel::Console& out = standard.console();
  bool config = false;
  Charset charset = Charset::sjis;
  std::string path;
  for (const std::string& a : args) {
    if (a == "-h" || a == "--help") {
      out.write(kUsageText);
      return kListed;
    }
    if (a == "--version") {
      out.write("zeldump " ZEL_VERSION "\n");
      return kListed;
    }
  }
  auto usage = [](const std::string& why) {
    complain(why);
    std::fputs(kUsageText, stderr);
    return kUsage;
  };
  if (!args.empty() && args[0] == "--diff") {
    if (args.size() != 3) return usage("--diff compares two program files");
    return diff(args[1], args[2], out);
  }
  for (const std::string& a : args) {
    if (a == "--config")
      config = true;
    else if (a == "--output-charset=sjis")
      charset = Charset::sjis;
    else if (a == "--output-charset=utf-8" || a == "--output-charset=utf8")
      charset = Charset::utf8;
    else if (a.starts_with('-') && a.size() > 1)
      return usage("unrecognized option '" + a + "'");
    else if (!path.empty())
      return usage("one program file at a time");
    else
      path = a;
  }
  if (path.empty()) return usage("no program file named");
  std::string file;
  auto image = load(path, file);
  if (!image) return kRefused;
  // Both forms check the image the same way: what the recovered
  // configuration compiles into must be the image itself.
  zel::RecoveredConfig recovered = zel::recover_config(*image, file);
  if (config) {
    write_recovered(recovered, charset, standard);
  } else {
    zel::print_listing(*image, out);
  }
  for (const std::string& p : recovered.problems) complain(p);
  return recovered.problems.empty() ? kListed : kNotAsWritten;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed standard output is a write error to report, not a death.
  ::signal(SIGPIPE, SIG_IGN);
  // What no memory or a lost standard output ends the run with: trouble,
  // for --diff as for cmp; else the refusal.
  const bool diffing = argc > 1 && std::string_view(argv[1]) == "--diff";
  const int failed = diffing ? 2 : kRefused;
  int status;
  try {
    zel::StandardOutput out(zel::LocaleEnvironment::of_process());
    status = dump(std::vector<std::string>(argv + 1, argv + argc), out);
    if (const int error = out.console().flush()) {
      complain(std::string("standard output: ") + std::strerror(error));
      status = failed;
    }
  } catch (const std::bad_alloc&) {
    std::fputs("zeldump: not enough memory\n", stderr);
    status = failed;
  }
  return status;
}
