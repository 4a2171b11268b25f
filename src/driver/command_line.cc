// SPDX-License-Identifier: MIT
#include "driver/command_line.h"

#include <utility>
#include <string_view>

#include "base/diagnostics.h"
#include "base/fault.h"
#include "base/format.h"
#include "base/messages.h"

namespace zel {

namespace {

// Turns the program's arguments into run settings in two steps. parse_command_line applies each
// long option through a table of handlers and leaves one-letter options, wrong long options and
// file names in their lists. check_command_line then limits how many of those may remain, walks
// the options in order and returns either the settings or the first fault. Parsing reports no
// error itself, so a wrong long option is faulted in its turn among the others. The print
// functions at the end write the texts for files, usage, help and version.
constexpr size_t kMaxArguments = 3;

// A long option: its name, whether it takes a value, and what it sets
// (false for a value it does not know).
struct LongOption {
  std::string_view name;
  bool takes_value;
  // A plain function pointer suffices because the handlers capture nothing, which also lets the
  // table be constexpr.
  bool (*apply)(CommandLine& line, const std::string& value);
};

// `choices` maps the values an option knows to what it sets.
template <typename T, size_t N>
bool choose(const std::pair<std::string_view, T> (&choices)[N], const std::string& value, T& to) {
  // `to` is written only on a match, so an unknown value leaves the earlier setting as it was.
  for (const auto& [name, choice] : choices)
    if (name == value) {
      to = choice;
      return true;
    }
  return false;
}

constexpr LongOption kLongOptions[] = {
    {"help", false,
     [](CommandLine& l, const std::string&) {
       // The first request wins: "--version --help" stays a version request.
       if (l.request == CommandLine::Request::run) l.request = CommandLine::Request::help;
       return true;
     }},
    {"version", false,
     [](CommandLine& l, const std::string&) {
       if (l.request == CommandLine::Request::run) l.request = CommandLine::Request::version;
       return true;
     }},
    {"check", false, [](CommandLine& l, const std::string&) { l.check = true; return true; }},
    {"backup", false, [](CommandLine& l, const std::string&) { l.backup = true; return true; }},
    {"in-place", false, [](CommandLine& l, const std::string&) { l.in_place = true; return true; }},
    {"stats", false, [](CommandLine& l, const std::string&) { l.stats = true; return true; }},
    {"quiet", false, [](CommandLine& l, const std::string&) { l.quiet = true; return true; }},
    {"preprocess", false,
     [](CommandLine& l, const std::string&) {
       // No option sets check or quiet back to false, so the place of --preprocess among the
       // others does not matter.
       l.preprocess = l.check = l.quiet = true;
       return true;
     }},
    {"werror", false, [](CommandLine& l, const std::string&) { l.warnings.as_errors = true; return true; }},
    {"no-warnings", false, [](CommandLine& l, const std::string&) { l.warnings.enabled = false; return true; }},
    {"output", true, [](CommandLine& l, const std::string& v) { l.output = v; return true; }},
    {"depfile", true, [](CommandLine& l, const std::string& v) { l.depfile = v; return true; }},
    {"stdin-name", true, [](CommandLine& l, const std::string& v) { l.stdin_name = v; return true; }},
    {"include-dir", true,
     [](CommandLine& l, const std::string& v) {
       // Repeated directories add up, while a repeated --output or --depfile replaces the earlier
       // value.
       l.include_dirs.push_back(v);
       return true;
     }},
    {"diagnostics", true,
     [](CommandLine& l, const std::string& v) {
       static constexpr std::pair<std::string_view, DiagnosticForm> kForms[] = {
           {"classic", DiagnosticForm::classic}, {"gnu", DiagnosticForm::gnu}, {"json", DiagnosticForm::json},
           {"sarif", DiagnosticForm::sarif}};
       return choose(kForms, v, l.form);
     }},
    {"input-charset", true,
     [](CommandLine& l, const std::string& v) {
       static constexpr std::pair<std::string_view, InputCharset> kCharsets[] = {
           {"sjis", InputCharset::sjis},
           {"utf-8", InputCharset::utf8},
           {"utf8", InputCharset::utf8},
           {"auto", InputCharset::automatic}};
       return choose(kCharsets, v, l.input_charset);
     }},
    {"lang", true,
     [](CommandLine& l, const std::string& v) {
       static constexpr std::pair<std::string_view, Lang> kLangs[] = {{"ja", Lang::ja}, {"en", Lang::en}};
       // l.lang is an optional, so the choice goes through a local and is stored only once it is
       // known to be valid.
       Lang lang;
       if (!choose(kLangs, v, lang)) return false;
       l.lang = lang;
       return true;
     }},
    {"warn", true,
     [](CommandLine& l, const std::string& v) {
       // no-NAME or NAME, NAME with or without its "W-"; "unused" names
       // every warning of a name never named.
       const bool off = v.starts_with("no-");
       // "no-W-line-cut" gives off = true and the id "W-line-cut"; "line-cut" gives off = false
       // and gets its "W-" below.
       std::string id = off ? v.substr(3) : v;
       if (id == "unused") {
         // A set bit in `off` silences a warning, so "unused" clears these bits and "no-unused"
         // sets them.
         for (Warning u : kUnusedNameWarnings) l.warnings.off.set(static_cast<size_t>(u), off);
         return true;
       }
       if (!id.starts_with("W-")) id = "W-" + id;
       const int w = find_warning(id);
       // A negative index must be turned away before the cast to size_t, where it would become a
       // huge bit position.
       if (w < 0) return false;
       // The last --warn for a name decides, since each one overwrites the bit.
       l.warnings.off.set(static_cast<size_t>(w), off);
       return true;
     }},
};

// The name of "--name" or "--name=value".
std::string long_name(const std::string& arg) {
  const size_t eq = arg.find('=');
  // The argument must begin with "--". For "--output=x" eq is 8, so 6 bytes from offset 2 give
  // "output"; "--=x" gives an empty name, which matches no option.
  return arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
}

const LongOption* find_long_option(std::string_view name) {
  for (const LongOption& o : kLongOptions)
    if (o.name == name) return &o;
  return nullptr;
}

// Options begin with '-' or, as on DOS, '/'. An argument that begins with
// '/' and holds another '/' is an absolute path, not an option: no option
// has a second slash. A lone '-' is standard input.
bool is_option(const std::string& arg) {
  if (arg == "-") return false;
  if (arg.starts_with('-')) return true;
  // "/k" is an option and "/tmp/x.cfg" a name, but "/zel.cfg" has one slash and counts as an
  // option.
  return arg.starts_with('/') && arg.find('/', 1) == std::string::npos;
}

// Why a long option that stayed among the one-letter ones is wrong.
std::string long_option_fault(const std::string& arg) {
  // The reason is worked out again from the text, as parse_command_line keeps only the argument
  // and not why it was refused.
  const size_t eq = arg.find('=');
  const std::string name = long_name(arg);
  const LongOption* o = find_long_option(name);
  if (!o) return "unrecognized option '" + arg + "'";
  // A value that is present means the handler refused it. "--depfile=" has nothing behind its '='
  // and falls through to the missing value.
  if (o->takes_value && eq != std::string::npos && eq + 1 < arg.size())
    return "option '--" + name + "' does not know the value '" + arg.substr(eq + 1) + "'";
  if (o->takes_value) return "option '--" + name + "' requires a value";
  return "option '--" + name + "' takes no value";
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Up to "--", an argument that begins with "--" is a long option
    // wherever it stands, as GNU getopt takes them; the one-letter options
    // keep their places, before the first file name.
    if (line.options_ended) {
      // After "--" even "-k" or "--check" is a file name.
      line.names.push_back(arg);
    } else if (arg == "--") {
      line.options_ended = true;
    } else if (arg.starts_with("--")) {
      const size_t eq = arg.find('=');
      const LongOption* o = find_long_option(long_name(arg));
      std::string value;
      // A flag written with '=' is wrong even if nothing follows, as in "--check=".
      bool right = o && (o->takes_value || eq == std::string::npos);
      if (right && o->takes_value) {
        if (eq != std::string::npos)
          value = arg.substr(eq + 1);
        else if (i + 1 < args.size())
          value = args[++i];
        // The following argument is taken whatever it looks like, so "--output --check" sets the
        // output to "--check". An empty value counts as missing.
        right = !value.empty();
      }
      if (!right)
        line.options.push_back(arg);  // the parameter error, in its turn
      else if (!o->apply(line, value))
        line.options.push_back("--" + std::string(o->name) + "=" + value);
    } else if (!line.names.empty() || !is_option(arg)) {
      // The first file name ends the one-letter options: in "zel.cfg -k" the "-k" is the second
      // name.
      line.names.push_back(arg);
    } else {
      line.options.push_back(arg);
    }
  }
  return line;
}

std::variant<RunSettings, Fault> check_command_line(const CommandLine& line) {
  // Long options that were applied are no longer in either list and do not count; wrong ones do.
  // This comes before any option is looked at, so four "-k" fail here.
  if (line.options.size() + line.names.size() > kMaxArguments) {
    Fault f(ExitStatus::too_many_arguments);
    f.usage = Fault::Usage::brief;
    return f;
  }
  RunSettings settings;
  for (const std::string& option : line.options) {
    // The fault is prepared for every option and dropped again when the option turns out to be K.
    Fault f(ExitStatus::usage);
    f.usage = Fault::Usage::full;
    if (option.starts_with("--")) {
      f.reason = long_option_fault(option);
      f.text = Text::kBadParameter;
      return f;
    }
    // Only the second character counts; an argument that is only '/' has
    // its terminator there.
    char letter = option.size() > 1 ? option[1] : '\0';
    // Lower case moves up by 0x20, so 'k' and 'K' are one case; '?' is left alone.
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 0x20);
    if (letter == 'K') {
      settings.key_list = true;
      continue;
    }
    // '?' asks for the usage and gets it without the parameter error. Both cases end the run, so
    // "-? --foo" never reaches "--foo".
    if (letter != '?') f.text = Text::kBadParameter;
    return f;
  }
  // With no name given, the defaults of RunSettings stand. A third name passes the count but is
  // not used.
  if (!line.names.empty()) settings.input = line.names[0];
  if (line.names.size() > 1) settings.target = line.names[1];
  if (settings.input == "-") {
    // Must be settled before --stdin-name replaces "-", since afterwards the input looks like an
    // ordinary file name.
    settings.from_stdin = true;
    if (line.stdin_name) settings.input = *line.stdin_name;
  }
  // Assigns only the LongOptions base, leaving input, target, key_list and from_stdin as set
  // above.
  static_cast<LongOptions&>(settings) = line;
  return settings;
}

void print_file_lines(const RunSettings& settings, Console& out, Lang lang) {
  print(out, sjis(Text::kInputFile, lang), {Name{settings.input}});
  // A check produces no program file, so none is named; otherwise written() prefers --output to
  // the second file name.
  if (!settings.check) print(out, sjis(Text::kOutputFile, lang), {Name{settings.written()}});
}

void print_usage(Fault::Usage usage, Console& out, Lang lang) {
  // A usage that is neither brief nor full prints nothing.
  if (usage == Fault::Usage::brief) {
    out.write(sjis(Text::kShortUsage1, lang));
    out.write(sjis(Text::kShortUsage2, lang));
  } else if (usage == Fault::Usage::full) {
    out.write(sjis(Text::kUsage1, lang));
    out.write("\n");
    out.write(sjis(Text::kUsage2, lang));
    out.write("\n");
    out.write(sjis(Text::kUsage3, lang));
    out.write("\n");
  }
}

void print_help(Console& out) { out.write(sjis(Text::kHelp)); }

// The pieces are joined at compile time, so ZEL_VERSION must be a string literal.
void print_version(Console& out) { out.write("zelcust " ZEL_VERSION "\n"); }

}  // namespace zel
