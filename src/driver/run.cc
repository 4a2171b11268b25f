// SPDX-License-Identifier: MIT
#include "driver/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <variant>

#include "base/charset.h"
#include "base/console.h"
#include "base/fault.h"
#include "base/format.h"
#include "base/messages.h"
#include "compile/compile.h"
#include "driver/command_line.h"
#include "driver/depfile.h"
#include "driver/diagnostic_forms.h"
#include "driver/key_list.h"
#include "driver/preprocess.h"
#include "driver/sarif.h"
#include "driver/stats.h"
#include "driver/writer.h"
#include "reader/input_fault.h"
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
// A read that fails stops the run as one in a pass would.
bool is_program_file(const RunSettings& settings, FileOpener& files) {
  OpenedFile opened = files.open(settings.input, nullptr);
  if (!opened.bytes) return false;  // pass 1 says why
  if (!settings.check && names_file(settings.target, opened.dev, opened.ino)) return true;
  std::array<char, kVersionMarkOffset + kVersionMark.size()> head;
  size_t got = 0;
  for (ssize_t n = 1; got < head.size() && n > 0; got += static_cast<size_t>(n))
    if ((n = opened.bytes->read(head.data() + got, head.size() - got)) < 0)
      stop_reading(settings.input, errno, opened.bytes->failure());
  return has_version_mark({head.data(), got});
}

}  // namespace

void print_pass_line(PassNo pass, Console& out) {
  out.write(sjis(pass == PassNo::one ? Text::kPath1 : Text::kPath2));
}

FatalStop fatal_stop_of(const Fault& fault, Lang lang) {
  // At the #include line that named the file, or at the file itself; the
  // fatal text without its line feed.
  FatalStop stop;
  stop.file = fault.where ? as_opened(fault.where->name, fault.where->path) : fault.word;
  if (fault.where) stop.file_as_written = fault.where->name;
  stop.line = fault.where ? fault.where->line : 0;
  stop.text = fault.text ? sjis(*fault.text, lang) : std::string_view();
  if (stop.text.ends_with('\n')) stop.text.remove_suffix(1);
  stop.what = fault.text ? text_name(*fault.text) : "input_failed";
  stop.name = fault.word;
  stop.reason = fault.reason;
  stop.includes = fault.includes;
  return stop;
}

ExitStatus report_fault(const Fault& fault, const Reporting& how) {
  if (fault.usage != Fault::Usage::none) {
    if (!fault.reason.empty()) explain(how.err, {"zelcust: ", fault.reason});
    if (fault.text) {
      how.out.write(sjis(*fault.text, how.lang));
      how.out.write("\n");
    }
    print_usage(fault.usage, how.out, how.lang);
    return fault.status;
  }
  if (fault.text) print(how.out, sjis(*fault.text, how.lang), {Name{fault.word}});
  if (!fault.of_input) {
    if (!fault.reason.empty()) explain(how.err, {"zelcust: ", fault.reason});
    return fault.status;
  }
  const FatalStop stop = fatal_stop_of(fault, how.lang);
  switch (how.form) {
    case DiagnosticForm::classic:
      explain(how.err, {"zelcust: ", fault.word, ": ", fault.reason});
      break;
    case DiagnosticForm::gnu:
      print_gnu_fatal(how.err_texts, stop);
      break;
    case DiagnosticForm::json:
      print_json_fatal(how.err, stop);
      break;
    case DiagnosticForm::sarif:
      break;  // the log tells it
  }
  return fault.status;
}

namespace {

// Standard error as the run writes it: the console it was given or, in a
// SARIF run, the notes that the log takes in at its end, as UTF-8.
class ErrorLines : public Console {
 public:
  // `texts`: the bytes are Shift_JIS texts, not names and reasons.
  ErrorLines(Console& next, bool texts) : next_(next), texts_(texts) {}
  void keep_in(std::string& notes) { notes_ = &notes; }
  void write(std::string_view bytes) override {
    if (!notes_) return next_.write(bytes);
    notes_->append(texts_ ? utf8_of(bytes) : utf8_of_name(bytes));
  }
  void write_name(std::string_view bytes) override {
    if (!notes_) return next_.write_name(bytes);
    notes_->append(utf8_of_name(bytes));
  }
  int flush() override { return next_.flush(); }

 private:
  Console& next_;
  bool texts_;
  std::string* notes_ = nullptr;
};

// One run of zelcust, as its steps: read the command line, choose the sink
// of the diagnostics, refuse ZEL's program file as the configuration,
// compile, commit the image and report. A step that ends the run gives its
// exit status; a fault thrown by any of them is reported in one place.
class Run {
 public:
  Run(Platform& platform, SignalHold& hold)
      : platform_(platform),
        out_(platform.out),
        err_(platform.err, false),
        err_texts_(platform.err_texts ? *platform.err_texts : platform.err, true),
        lang_(platform.lang),
        hold_(hold) {}

  int operator()(const std::vector<std::string>& args) {
    const int status = steps(args);
    const int seen = status & 0xFF;  // as the caller sees it
    // In JSON, a run that chose its form ends with a record of how it
    // ended.
    if (own_ && form_ == DiagnosticForm::json) {
      try {
        err_.write(json_summary({seen, result_.errors + own_->errors(), result_.warnings + own_->warnings(),
                                 written_}));
      } catch (const std::bad_alloc&) {
      }
    }
    if (sarif_) {
      try {
        write_sarif_log(seen);
      } catch (const std::bad_alloc&) {
      }
    }
    return status;
  }

 private:
  // The log of a SARIF run, once it has ended: its findings, what it would
  // have said on standard error, and how it ended.
  void write_sarif_log(int status) {
    SarifEnd end;
    end.status = status;
    end.completed = status == static_cast<int>(ExitStatus::ok) || status == static_cast<int>(ExitStatus::diagnostics);
    std::error_code ec;
    end.working_folder = std::filesystem::current_path(ec).string();
    if (ec) end.working_folder = "/";
    for (size_t at = 0; at < notes_.size();) {
      const size_t lf = std::min(notes_.find('\n', at), notes_.size());
      end.notes.push_back(notes_.substr(at, lf - at));
      at = lf + 1;
    }
    if (fatal_) end.fatal = fatal_stop_of(*fatal_, lang_);
    platform_.err.write(sarif_->log(end));
  }

  int steps(const std::vector<std::string>& args) {
    try {
      if (const auto status = parse(args)) return *status;
      if (const auto status = open_sink()) return *status;
      if (const auto status = refuse_program_file_as_input()) return *status;
      if (const auto status = compile()) return *status;
      if (const auto status = commit()) return *status;
    } catch (const Fault& fault) {
      return stopped(fault);
    } catch (const std::bad_alloc&) {
      if (!titled_ && !line_.quiet) {
        try {
          out_.write(sjis(Text::kTitle, lang_));
        } catch (const std::bad_alloc&) {
        }
      }
      print_no_memory(out_, lang_);
      return static_cast<int>(ExitStatus::no_memory);
    }
    return report();
  }

  // The command line; --help and --version end the run here.
  std::optional<int> parse(const std::vector<std::string>& args) {
    line_ = parse_command_line(args);
    if (line_.lang) lang_ = *line_.lang;
    form_ = line_.form;
    if (line_.request == CommandLine::Request::run) return std::nullopt;
    // As GNU tools do: the text alone, on standard output.
    if (line_.request == CommandLine::Request::help)
      print_help(out_);
    else
      print_version(out_);
    return done_without_writing();
  }

  // The title, the sink of the chosen form and the compiler; then the
  // command line is checked (the tables are taken before, as ever).
  std::optional<int> open_sink() {
    if (!line_.quiet) out_.write(sjis(Text::kTitle, lang_));
    titled_ = true;
    switch (form_) {
      case DiagnosticForm::classic:
        sink_ = std::make_unique<ClassicSink>(out_, &err_texts_, lang_);
        break;
      case DiagnosticForm::gnu:
        sink_ = std::make_unique<GnuSink>(err_texts_, lang_);
        break;
      case DiagnosticForm::json:
        sink_ = std::make_unique<JsonSink>(err_, lang_);
        break;
      case DiagnosticForm::sarif: {
        auto sarif = std::make_unique<SarifSink>(err_, lang_);
        sarif_ = sarif.get();
        sink_ = std::move(sarif);
        err_.keep_in(notes_);
        err_texts_.keep_in(notes_);
        break;
      }
    }
    own_ = std::make_unique<Diagnostics>(*sink_, line_.warnings);
    std::variant<RunSettings, Fault> checked = check_command_line(line_);
    if (const Fault* fault = std::get_if<Fault>(&checked)) return stopped(*fault);
    settings_ = std::get<RunSettings>(std::move(checked));
    if (!line_.quiet) print_file_lines(settings_, out_, lang_);
    if (line_.names.size() > 2) own_->warn(Warning::extra_argument, line_.names[2]);
    if (settings_.from_stdin) platform_.files.read_stdin_as(settings_.input);
    if (!settings_.include_dirs.empty()) platform_.files.include_from(settings_.include_dirs);
    return std::nullopt;
  }

  // The arguments in the wrong order would compile ZEL's program file as an
  // empty configuration over itself: nothing is read or written.
  std::optional<int> refuse_program_file_as_input() {
    if (!is_program_file(settings_, platform_.files)) return std::nullopt;
    print(out_, sjis(Text::kInputIsProgramFile, lang_), {Name{settings_.input}});
    out_.write(sjis(Text::kUsage1, lang_));
    return static_cast<int>(ExitStatus::input_failed);
  }

  // Both passes; a run with diagnostics, or with --check, ends here.
  std::optional<int> compile() {
    ForwardSink sink(*sink_, [&](PassNo pass) {
      if (!line_.quiet) print_pass_line(pass, out_);
    });
    CompileInput input;
    input.file = settings_.input;
    input.files = &platform_.files;
    input.charset = line_.input_charset;
    input.warnings = line_.warnings;
    input.read_budget = platform_.read_budget;
    // The forms for tools say what a misspelt name most likely meant.
    input.suggest = form_ == DiagnosticForm::gnu || form_ == DiagnosticForm::json;
    PreprocessPrinter preprocessed(out_);
    if (line_.preprocess) input.observer = &preprocessed;
    result_ = zel::compile(input, sink);
    if (result_.fault) return stopped(*result_.fault);
    if (settings_.stats) print_stats(result_, err_);
    if (error_flag()) {
      print_summary();
      return static_cast<int>(ExitStatus::diagnostics);
    }
    if (!settings_.check) return std::nullopt;
    if (settings_.key_list) print_key_list(*result_.tables, out_, lang_);
    // A check is a build step too: its dependency file, once standard
    // output has taken what the run printed.
    if (settings_.depfile) {
      if (const int status = done_without_writing()) return status;
      write_depfile_of_check(settings_.written(), platform_.io, write_options());
    }
    return done_without_writing();
  }

  // The fault that ends the run, in the form of its diagnostics; one of the
  // configuration is summed up as they are.
  int stopped(const Fault& fault) {
    const ExitStatus status = report_fault(fault, {out_, err_, err_texts_, lang_, form_});
    if (fault.of_input && sarif_) fatal_ = fault;
    // An #include of standard input is looked for in the working folder
    // only: standard input has no folder of its own unless it is named.
    if (fault.of_input && fault.where && fault.where->name == "-" && settings_.from_stdin)
      explain(err_, {"zelcust: hint: standard input has no folder of its own to find ", fault.word,
                     " in; --stdin-name=PATH gives it the name and folder of PATH"});
    if (status == ExitStatus::diagnostics) print_summary();
    return static_cast<int>(status);
  }

  // The compile's findings and the run's own (about its arguments and the
  // program file) count alike.
  bool error_flag() const { return result_.error_flag || own_->error_flag(); }

  // The image into the program file, with the dependency file and the
  // backup; a signal that came while the new bytes landed ends the run here,
  // once they are complete.
  std::optional<int> commit() {
    const std::string& written = settings_.written();
    // Everything printed so far must have reached standard output before the
    // program file changes: a run whose output is lost writes nothing.
    auto may_commit = [&] {
      if (const int error = out_.flush()) {
        explain(err_, {"zelcust: standard output: ", std::strerror(error), "; ", written, " is unchanged"});
        return false;
      }
      return true;
    };
    const WriteReport report =
        write_custom_image(settings_.target, *result_.tables, platform_.io, may_commit, write_options());
    written_ = true;
    for (const auto& [attribute, error] : report.attributes_not_kept)
      explain(err_, {"zelcust: warning: ", written, ": the attribute ", attribute, " was not kept: ",
                     std::strerror(error)});
    if (const int sig = hold_.pending()) {
      const char* abbrev = sigabbrev_np(sig);
      explain(err_, {"zelcust: ", abbrev ? "SIG" : "signal ", abbrev ? abbrev : std::to_string(sig), " came while ",
                     written, " was written; it holds the new image"});
      return static_cast<int>(ExitStatus::ok);
    }
    hold_.release();
    return std::nullopt;
  }

  WriteOptions write_options() {
    WriteOptions options;
    options.output = settings_.output;
    options.backup = settings_.backup;
    options.in_place = settings_.in_place;
    options.hold = &hold_;
    for (const Reader::FileRead& f : result_.files_read)
      options.files_read.push_back({{f.dev, f.ino}, f.path});
    if (settings_.depfile) {
      options.depfile = settings_.depfile;
      options.depfile_rule = [this](const std::string& program_file) {
        // The configuration first (none for standard input without a
        // name), then the files it includes.
        std::vector<std::string> names;
        for (const Reader::FileRead& f : result_.files_read)
          if (!(settings_.from_stdin && f.path == "-")) names.push_back(f.path);
        const bool named = !result_.files_read.empty() && names.size() == result_.files_read.size();
        return make_rule(program_file, names, named ? 1 : 0);
      };
    }
    options.before_write = [this](nlink_t links) { warn_of_other_names(links); };
    options.lock_wait = [this](const std::string& name) {
      explain(err_, {"zelcust: ", name, ": another run holds its lock; waiting ", std::to_string(kLockWaitMs / 1000),
                     " seconds at most"});
    };
    return options;
  }

  // A file of several names: only the one given gets the new image.
  void warn_of_other_names(nlink_t links) {
    if (links <= 1) return;
    Diagnostics& d = *own_;
    if (form_ != DiagnosticForm::classic) {
      d.warn(Warning::hard_links, settings_.written());
    } else if (d.take_warning(Warning::hard_links)) {
      const bool as_error = line_.warnings.as_errors;
      explain(err_, {as_error ? "zelcust: error: " : "zelcust: warning: ", settings_.written(), " has ",
                     std::to_string(links), " names: only this one leads to the new image, the others keep the old file",
                     as_error ? " [-Werror=W-hard-links]" : ""});
    }
    if (error_flag()) throw Fault(ExitStatus::diagnostics);  // warnings fail the run
  }

  // The image is in place; nothing here can undo that, so a failure has a
  // status of its own.
  int report() {
    int error = 0;
    try {
      if (settings_.key_list) print_key_list(*result_.tables, out_, lang_);
      if (!line_.quiet) print(out_, sjis(Text::kSuccess, lang_), {Name{settings_.written()}});
      if (const int warnings = result_.warnings + own_->warnings(); warnings > 0 && form_ != DiagnosticForm::json &&
                                                                       form_ != DiagnosticForm::sarif)
        err_texts_.write(format(sjis(Text::kWrittenWithWarnings, lang_),
                                {Name{settings_.written()}, count_of(Text::kWarningCount, Text::kOneWarning, warnings)}));
      error = out_.flush();
    } catch (const std::bad_alloc&) {
      error = ENOMEM;
    }
    if (error == 0) return static_cast<int>(ExitStatus::ok);
    explain(err_, {"zelcust: standard output: ", std::strerror(error), "; the image was written to ",
                   settings_.written()});
    return static_cast<int>(ExitStatus::output_failed);
  }

  // After a run that diagnostics failed: how many there were, and that
  // nothing was written.
  void print_summary() {
    const int errors = result_.errors + own_->errors(), warnings = result_.warnings + own_->warnings();
    if (form_ == DiagnosticForm::json || form_ == DiagnosticForm::sarif) return;  // the run's last record says it
    const std::string e = count_of(Text::kErrorCount, Text::kOneError, errors),
                      w = count_of(Text::kWarningCount, Text::kOneWarning, warnings);
    err_texts_.write(settings_.check ? format(sjis(Text::kSummaryChecked, lang_), {e, w})
                                     : format(sjis(Text::kSummaryFailed, lang_), {e, w, settings_.written()}));
  }

  // "2 warnings", "1 error": the count in words of the run's language.
  std::string count_of(Text many, Text one, int n) const {
    return n == 1 ? std::string(sjis(one, lang_)) : format(sjis(many, lang_), {n});
  }

  // The end of a run that writes no program file (--help, --version,
  // --check): its output must have reached standard output.
  int done_without_writing() {
    if (const int error = out_.flush()) {
      explain(err_, {"zelcust: standard output: ", std::strerror(error)});
      return static_cast<int>(ExitStatus::output_failed);
    }
    return static_cast<int>(ExitStatus::ok);
  }

  Platform& platform_;
  Console& out_;
  ErrorLines err_;
  ErrorLines err_texts_;
  Lang lang_;
  SignalHold& hold_;
  DiagnosticForm form_ = DiagnosticForm::classic;
  bool titled_ = false;
  bool written_ = false;  // the new image is in the program file
  CommandLine line_;
  std::unique_ptr<DiagnosticSink> sink_;
  SarifSink* sarif_ = nullptr;  // the sink, in a SARIF run
  std::string notes_;           // what a SARIF run would say on standard error
  std::optional<Fault> fatal_;  // the fault of the input that ended a SARIF run
  std::unique_ptr<Diagnostics> own_;  // the run's own findings
  CompileResult result_;
  RunSettings settings_;
};

}  // namespace

int run(const std::vector<std::string>& args, Platform& platform) {
  // A signal that ends the run and comes while the new bytes land is held
  // off until they are complete; it ends the process here, once what the
  // run printed is out.
  SignalHold hold;
  const int status = Run(platform, hold)(args);
  if (hold.pending()) {
    platform.out.flush();
    platform.err.flush();
    if (platform.err_texts) platform.err_texts->flush();
  }
  hold.release();
  return status;
}

}  // namespace zel
