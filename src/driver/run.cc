#include "driver/run.h"

#include <sys/stat.h>

#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "base/exit_status.h"
#include "base/format.h"
#include "base/messages.h"
#include "compile/compiler.h"
#include "driver/command_line.h"
#include "driver/key_list.h"
#include "driver/writer.h"
#include "image/layout.h"
#include "reader/files.h"

namespace zel {

namespace {

// Pieces of a line for standard error, written one by one: nothing here
// allocates, so it also works when memory has run out.
void explain(Console& err, std::initializer_list<std::string_view> pieces) {
  for (std::string_view p : pieces) err.write(p);
  err.write("\n");
}

void print_no_memory(Console& out) {
  try {
    out.write(sjis(Text::kNoMemory));
    out.write("\n");
  } catch (const std::bad_alloc&) {
    // Nothing more can be shown; the status says it.
  }
}

// Whether the configuration named is ZEL's program file: the output file
// itself (also through a link), or any file with the version mark.
bool is_program_file(const RunSettings& settings, FileOpener& files) {
  struct stat input, target;
  if (::stat(settings.input.c_str(), &input) == 0 && ::stat(settings.target.c_str(), &target) == 0 &&
      input.st_dev == target.st_dev && input.st_ino == target.st_ino)
    return true;
  int error = 0;
  std::unique_ptr<ByteSource> bytes = files.open(settings.input, error);
  if (!bytes) return false;  // pass 1 says why
  std::array<char, kVersionMarkOffset + kVersionMark.size()> head;
  size_t got = 0;
  for (ssize_t n = 1; got < head.size() && n > 0; got += static_cast<size_t>(n))
    if ((n = bytes->read(head.data() + got, head.size() - got)) < 0) return false;
  return has_version_mark({head.data(), got});
}

}  // namespace

void print_pass_line(PassNo pass, Console& out) {
  out.write(sjis(pass == PassNo::one ? Text::kPath1 : Text::kPath2));
}

ExitStatus report_input_stop(const InputStop& stop, Console& out, Console& err) {
  using Kind = InputStop::Kind;
  switch (stop.kind) {
    case Kind::undefined_def:
      return ExitStatus::diagnostics;  // its diagnostic line says it all
    case Kind::cannot_open:
      out.write(format(sjis(stop.pass == PassNo::one ? Text::kFileNotFound : Text::kConfigCannotOpen),
                       {stop.file}));
      explain(err, {"zelcust: ", stop.file, ": ", std::strerror(stop.error)});
      break;
    case Kind::cannot_read:
      out.write(format(sjis(Text::kFileCannotRead), {stop.file}));
      explain(err, {"zelcust: ", stop.file, ": ", std::strerror(stop.error)});
      break;
    case Kind::too_large:
      out.write(format(sjis(Text::kFileTooLarge), {stop.file}));
      explain(err, {"zelcust: ", stop.file, ": more than ", std::to_string(kSpoolLimit >> 20),
                    " MiB from a file that is not a regular one"});
      break;
  }
  return ExitStatus::input_failed;
}

int run(const std::vector<std::string>& args, Platform& platform) {
  Console& out = platform.out;
  Console& err = platform.err;
  std::unique_ptr<Compiler> compiler;
  RunSettings settings;
  try {
    out.write(sjis(Text::kTitle));
    // The tables are taken before the command line is read.
    compiler = std::make_unique<Compiler>(out, platform.files, platform.read_budget);
    settings = read_command_line(args, out);
    if (is_program_file(settings, platform.files)) {
      // The arguments in the wrong order would compile ZEL's program file as
      // an empty configuration over itself: nothing is read or written.
      out.write(format(sjis(Text::kInputIsProgramFile), {settings.input}));
      out.write(sjis(Text::kUsage1));
      return static_cast<int>(ExitStatus::input_failed);
    }
    compiler->run_two_passes(settings.input, [&](PassNo pass) { print_pass_line(pass, out); });
    if (compiler->diag.error_flag()) return static_cast<int>(ExitStatus::diagnostics);
    // Everything printed so far must have reached standard output before the
    // target changes: a run whose output is lost writes nothing.
    auto may_commit = [&] {
      const int error = out.flush();
      if (error != 0)
        explain(err, {"zelcust: standard output: ", std::strerror(error), "; ", settings.target,
                      " is unchanged"});
      return error == 0;
    };
    const nlink_t links = write_custom_image(settings.target, compiler->tables, out, platform.io, may_commit);
    if (links > 1)
      explain(err, {"zelcust: warning: ", settings.target, " has ", std::to_string(links),
                    " names: only this one leads to the new image, the others keep the old file"});
  } catch (const Stop& stop) {
    if (!stop.reason.empty()) explain(err, {"zelcust: ", stop.reason});
    return static_cast<int>(stop.status);
  } catch (const InputStop& stop) {
    return static_cast<int>(report_input_stop(stop, out, err));
  } catch (const std::bad_alloc&) {
    print_no_memory(out);
    return static_cast<int>(ExitStatus::no_memory);
  }
  // The image is in place; nothing below can undo that, so a failure here
  // has a status of its own.
  int error = 0;
  try {
    if (settings.key_list) print_key_list(compiler->tables, out);
    out.write(format(sjis(Text::kSuccess), {settings.target}));
    error = out.flush();
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  }
  if (error == 0) return static_cast<int>(ExitStatus::written);
  explain(err, {"zelcust: standard output: ", std::strerror(error), "; the image was written to ",
                settings.target});
  return static_cast<int>(ExitStatus::output_failed);
}

}  // namespace zel
