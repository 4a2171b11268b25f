// SPDX-License-Identifier: MIT
// The command line: zelcust [long options] [-k?] [inputfile] [outputfile].
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/console.h"
#include "base/diagnostics.h"
#include "base/fault.h"
#include "base/messages.h"
#include "driver/diagnostic_forms.h"
#include "reader/text_file.h"

namespace zel {

// What the long options set.
struct LongOptions {
  bool check = false;  // compile only: no program file
  bool backup = false;
  bool in_place = false;
  bool stats = false;
  bool quiet = false;  // no title, file, pass or closing lines
  bool preprocess = false;  // print pass 2's statements; a check, and quiet
  InputCharset input_charset = InputCharset::sjis;  // --input-charset
  std::optional<std::string> output, depfile, stdin_name;
  std::vector<std::string> include_dirs;  // --include-dir, in their order
  std::optional<Lang> lang;
  DiagnosticForm form = DiagnosticForm::classic;
  WarningSettings warnings;
};

// The arguments sorted: long options taken out, the one-letter options and
// the file names in their order. Nothing is printed yet. A long option with
// a value it does not know stays among the one-letter options, for the
// parameter error in its turn.
struct CommandLine : LongOptions {
  enum class Request { run, help, version };
  Request request = Request::run;
  std::vector<std::string> options;  // one-letter ones, and long ones that are wrong
  std::vector<std::string> names;    // the file names
  bool options_ended = false;        // by "--"
};

CommandLine parse_command_line(const std::vector<std::string>& args);

struct RunSettings : LongOptions {
  std::string input = "zel.cfg";  // the configuration as diagnostics name it
  std::string target = "zel.com";
  bool key_list = false;
  bool from_stdin = false;  // the configuration is standard input
  // The program file written: `output` where it is given, else `target`.
  const std::string& written() const { return output ? *output : target; }
};

// Checks the sorted arguments: the settings of the run, or the fault that
// ends it (too many arguments, -? and a bad option, with the usage it
// shows). Nothing is printed.
std::variant<RunSettings, Fault> check_command_line(const CommandLine& line);

// The input and output lines of a run.
void print_file_lines(const RunSettings& settings, Console& out, Lang lang = Lang::ja);
// The usage a fault of the command line shows.
void print_usage(Fault::Usage usage, Console& out, Lang lang = Lang::ja);

// --help and --version.
void print_help(Console& out);
void print_version(Console& out);

}  // namespace zel
