#include "driver/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "base/exit_status.h"
#include "base/format.h"
#include "base/messages.h"
#include "compile/compiler.h"
#include "driver/command_line.h"
#include "driver/depfile.h"
#include "driver/diagnostic_forms.h"
#include "driver/key_list.h"
#include "driver/stats.h"
#include "driver/writer.h"
#include "image/layout.h"
#include "platform/disk_files.h"

namespace zel {

namespace {

// Pieces of a line for standard error, written one by one: nothing here
// allocates, so it also works when memory has run out.
void explain(Console& err, std::initializer_list<std::string_view> pieces) {
  for (std::string_view p : pieces) err.write(p);
  err.write("\n");
}

void print_no_memory(Console& out, Lang lang) {
  try {
    out.write(sjis(Text::kNoMemory, lang));
    out.write("\n");
  } catch (const std::bad_alloc&) {
    // Nothing more can be shown; the status says it.
  }
}

// Whether the file named is the file of the device and inode given (0 and
// 0: a file in memory, which is none on disk).
bool names_file(const std::string& name, dev_t dev, ino_t ino) {
  struct stat st;
  return ino != 0 && ::stat(name.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

// Whether the configuration named is ZEL's program file: the target itself
// (also through a link), or any file with the version mark. (A configuration
// that is the --output file is refused later, with the files it includes.)
// A read that fails stops the run as one in pass 1 would.
bool is_program_file(const RunSettings& settings, FileOpener& files) {
  OpenedFile opened = files.open(settings.input, nullptr);
  if (!opened.bytes) return false;  // pass 1 says why
  if (!settings.check && names_file(settings.target, opened.dev, opened.ino)) return true;
  std::array<char, kVersionMarkOffset + kVersionMark.size()> head;
  size_t got = 0;
  for (ssize_t n = 1; got < head.size() && n > 0; got += static_cast<size_t>(n))
    if ((n = opened.bytes->read(head.data() + got, head.size() - got)) < 0) {
      if (errno == ENOMEM) throw std::bad_alloc();
      const int error = errno;
      throw InputStop{error == EFBIG ? InputStop::Kind::too_large : InputStop::Kind::cannot_read, PassNo::one,
                      settings.input, error, {}, std::nullopt, opened.bytes->failure()};
    }
  return has_version_mark({head.data(), got});
}

}  // namespace

void print_pass_line(PassNo pass, Console& out) {
  out.write(sjis(pass == PassNo::one ? Text::kPath1 : Text::kPath2));
}

ExitStatus report_input_stop(const InputStop& stop, const Reporting& how) {
  using Kind = InputStop::Kind;
  Console& out = how.out;
  Text fatal = Text::kFileNotFound;
  std::string reason;
  switch (stop.kind) {
    case Kind::undefined_def:
      return ExitStatus::diagnostics;  // its diagnostic line says it all
    case Kind::cannot_open:
      fatal = stop.pass == PassNo::one ? Text::kFileNotFound : Text::kConfigCannotOpen;
      reason = std::strerror(stop.error);
      break;
    case Kind::ambiguous:
      fatal = Text::kAmbiguousName;
      reason = "fits more than one file but for letter case:";
      for (const std::string& m : stop.matches) reason += (reason.ends_with(':') ? " " : ", ") + m;
      break;
    case Kind::cannot_read:
      fatal = Text::kFileCannotRead;
      reason = stop.reason.empty() ? std::strerror(stop.error) : stop.reason;
      break;
    case Kind::too_large:
      fatal = Text::kFileTooLarge;
      reason = "more than " + std::to_string(kSpoolLimit >> 20) + " MiB from a file that is not a regular one";
      break;
  }
  print(out, sjis(fatal, how.lang), {Name{stop.file}});
  // The stop in the form of the diagnostics: at the #include line that
  // named the file, or at the file itself; the fatal text without its line
  // feed.
  const std::string& file = stop.where ? stop.where->name : stop.file;
  const int line = stop.where ? stop.where->line : 0;
  std::string_view text = sjis(fatal, how.lang);
  if (text.ends_with('\n')) text.remove_suffix(1);
  switch (how.form) {
    case DiagnosticForm::classic:
      explain(how.err, {"zelcust: ", stop.file, ": ", reason});
      break;
    case DiagnosticForm::gnu:
      print_gnu_fatal(how.err_texts, file, line, text, stop.file, reason);
      break;
    case DiagnosticForm::json:
      print_json_fatal(how.err, file, line, text, stop.file, reason);
      break;
  }
  return ExitStatus::input_failed;
}

namespace {

int run_held(const std::vector<std::string>& args, Platform& platform, SignalHold& hold) {
  Console& out = platform.out;
  Console& err = platform.err;
  Console& err_texts = platform.err_texts ? *platform.err_texts : err;
  Lang lang = platform.lang;
  std::unique_ptr<DiagnosticSink> sink;
  std::unique_ptr<Compiler> compiler;
  RunSettings settings;
  DiagnosticForm form = DiagnosticForm::classic;
  bool titled = false;
  // After a run that diagnostics failed: how many there were, and that
  // nothing was written.
  auto print_summary = [&] {
    const Diagnostics& d = compiler->diag;
    if (form == DiagnosticForm::json)
      err.write("{\"errors\":" + std::to_string(d.errors()) + ",\"warnings\":" + std::to_string(d.warnings()) +
                ",\"written\":false}\n");
    else
      err_texts.write(settings.check ? format(sjis(Text::kSummaryChecked, lang), {d.errors(), d.warnings()})
                                     : format(sjis(Text::kSummaryFailed, lang),
                                              {d.errors(), d.warnings(), settings.written()}));
  };
  // The end of a run that writes no program file (--help, --version,
  // --check): its output must have reached standard output.
  auto done_without_writing = [&] {
    if (const int error = out.flush()) {
      explain(err, {"zelcust: standard output: ", std::strerror(error)});
      return static_cast<int>(ExitStatus::output_failed);
    }
    return static_cast<int>(ExitStatus::written);
  };
  try {
    const CommandLine line = parse_command_line(args);
    if (line.lang) lang = *line.lang;
    form = line.form;
    if (line.request != CommandLine::Request::run) {
      // As GNU tools do: the text alone, on standard output.
      if (line.request == CommandLine::Request::help)
        print_help(out);
      else
        print_version(out);
      return done_without_writing();
    }
    out.write(sjis(Text::kTitle, lang));
    titled = true;
    switch (form) {
      case DiagnosticForm::classic:
        sink = std::make_unique<ClassicSink>(out, &err_texts, lang);
        break;
      case DiagnosticForm::gnu:
        sink = std::make_unique<GnuSink>(err_texts, lang);
        break;
      case DiagnosticForm::json:
        sink = std::make_unique<JsonSink>(err, lang);
        break;
    }
    // The tables are taken before the command line is checked.
    compiler = std::make_unique<Compiler>(*sink, line.warnings, platform.files, platform.read_budget);
    if (line.utf8_input) compiler->reader.read_as(InputCharset::utf8);
    settings = read_command_line(line, out, err, lang);
    if (line.names.size() > 2) compiler->diag.warn(Warning::extra_argument, line.names[2]);
    if (settings.from_stdin) platform.files.read_stdin_as(settings.input);
    if (is_program_file(settings, platform.files)) {
      // The arguments in the wrong order would compile ZEL's program file as
      // an empty configuration over itself: nothing is read or written.
      print(out, sjis(Text::kInputIsProgramFile, lang), {Name{settings.input}});
      out.write(sjis(Text::kUsage1, lang));
      return static_cast<int>(ExitStatus::input_failed);
    }
    compiler->run_two_passes(settings.input, [&](PassNo pass) { print_pass_line(pass, out); });
    if (settings.stats) print_stats(*compiler, err);
    if (compiler->diag.error_flag()) {
      print_summary();
      return static_cast<int>(ExitStatus::diagnostics);
    }
    if (settings.check) {
      if (settings.key_list) print_key_list(compiler->tables, out, lang);
      return done_without_writing();
    }
    const std::string& written = settings.written();
    // Everything printed so far must have reached standard output before the
    // program file changes: a run whose output is lost writes nothing.
    auto may_commit = [&] {
      if (const int error = out.flush()) {
        explain(err, {"zelcust: standard output: ", std::strerror(error), "; ", written, " is unchanged"});
        return false;
      }
      return true;
    };
    WriteOptions options{settings.output, settings.backup, settings.in_place, lang, {}, {}, {}, {}, &hold};
    for (const Reader::FileRead& f : compiler->reader.files_read())
      options.files_read.push_back({{f.dev, f.ino}, f.path});
    if (settings.depfile) {
      options.depfile = settings.depfile;
      options.depfile_rule = [&](const std::string& program_file) {
        std::vector<std::string> names;
        for (const Reader::FileRead& f : compiler->reader.files_read())
          if (!(settings.from_stdin && f.path == "-")) names.push_back(f.path);
        return make_rule(program_file, names);
      };
    }
    options.before_write = [&](nlink_t links) {
      if (links <= 1) return;
      Diagnostics& d = compiler->diag;
      if (form != DiagnosticForm::classic) {
        d.warn(Warning::hard_links, written);
      } else if (d.take_warning(Warning::hard_links)) {
        explain(err, {"zelcust: warning: ", written, " has ", std::to_string(links),
                      " names: only this one leads to the new image, the others keep the old file"});
      }
      if (d.error_flag()) {  // warnings fail the run
        print_summary();
        throw Stop(ExitStatus::diagnostics);
      }
    };
    const WriteReport report = write_custom_image(settings.target, compiler->tables, out, platform.io, may_commit, options);
    for (const auto& [attribute, error] : report.attributes_not_kept)
      explain(err, {"zelcust: warning: ", written, ": the attribute ", attribute, " was not kept: ",
                    std::strerror(error)});
    if (const int sig = hold.pending()) {
      // The run ends by the signal, now that the file is complete.
      const char* abbrev = sigabbrev_np(sig);
      explain(err, {"zelcust: ", abbrev ? "SIG" : "signal ", abbrev ? abbrev : std::to_string(sig), " came while ",
                    written, " was written; it holds the new image"});
      return static_cast<int>(ExitStatus::written);
    }
    hold.release();
  } catch (const Stop& stop) {
    if (!stop.reason.empty()) explain(err, {"zelcust: ", stop.reason});
    return static_cast<int>(stop.status);
  } catch (const InputStop& stop) {
    const ExitStatus status = report_input_stop(stop, {out, err, err_texts, lang, form});
    if (status == ExitStatus::diagnostics) print_summary();
    return static_cast<int>(status);
  } catch (const std::bad_alloc&) {
    if (!titled) {
      try {
        out.write(sjis(Text::kTitle, lang));
      } catch (const std::bad_alloc&) {
      }
    }
    print_no_memory(out, lang);
    return static_cast<int>(ExitStatus::no_memory);
  }
  // The image is in place; nothing below can undo that, so a failure here
  // has a status of its own.
  int error = 0;
  try {
    if (settings.key_list) print_key_list(compiler->tables, out, lang);
    print(out, sjis(Text::kSuccess, lang), {Name{settings.written()}});
    error = out.flush();
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  }
  if (error == 0) return static_cast<int>(ExitStatus::written);
  explain(err, {"zelcust: standard output: ", std::strerror(error), "; the image was written to ",
                settings.written()});
  return static_cast<int>(ExitStatus::output_failed);
}

}  // namespace

int run(const std::vector<std::string>& args, Platform& platform) {
  // A signal that ends the run and comes while the new bytes land is held
  // off until they are complete; it ends the process here, once what the
  // run printed is out.
  SignalHold hold;
  const int status = run_held(args, platform, hold);
  if (hold.pending()) {
    platform.out.flush();
    platform.err.flush();
    if (platform.err_texts) platform.err_texts->flush();
  }
  hold.release();
  return status;
}

}  // namespace zel
