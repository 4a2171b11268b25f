#include "driver/command_line.h"

#include <array>
#include <string_view>

#include "base/exit_status.h"
#include "base/format.h"
#include "base/messages.h"

namespace zel {

namespace {

constexpr size_t kMaxArguments = 3;

struct LongOption {
  std::string_view name;
  bool takes_value;
};
constexpr std::array<LongOption, 15> kLongOptions = {{
    {"input-charset", true},
    {"help", false},        {"version", false},     {"check", false},       {"output", true},
    {"backup", false},      {"in-place", false},    {"depfile", true},      {"stdin-name", true},
    {"diagnostics", true},  {"lang", true},         {"no-warnings", false}, {"warn", true},
    {"werror", false},      {"stats", false},
}};

const LongOption* find_long_option(std::string_view name) {
  for (const LongOption& o : kLongOptions)
    if (o.name == name) return &o;
  return nullptr;
}

// Sets what a recognised long option asks for; false for a value it does
// not know.
bool apply(CommandLine& line, std::string_view name, const std::string& value) {
  using Request = CommandLine::Request;
  if (name == "help" || name == "version") {
    if (line.request == Request::run) line.request = name == "help" ? Request::help : Request::version;
  } else if (name == "check") {
    line.check = true;
  } else if (name == "backup") {
    line.backup = true;
  } else if (name == "in-place") {
    line.in_place = true;
  } else if (name == "output") {
    line.output = value;
  } else if (name == "depfile") {
    line.depfile = value;
  } else if (name == "stdin-name") {
    line.stdin_name = value;
  } else if (name == "stats") {
    line.stats = true;
  } else if (name == "no-warnings") {
    line.warnings.enabled = false;
  } else if (name == "werror") {
    line.warnings.as_errors = true;
  } else if (name == "diagnostics") {
    if (value == "classic") line.form = DiagnosticForm::classic;
    else if (value == "gnu") line.form = DiagnosticForm::gnu;
    else if (value == "json") line.form = DiagnosticForm::json;
    else return false;
  } else if (name == "input-charset") {
    if (value == "sjis") line.utf8_input = false;
    else if (value == "utf-8" || value == "utf8") line.utf8_input = true;
    else return false;
  } else if (name == "lang") {
    if (value == "ja") line.lang = Lang::ja;
    else if (value == "en") line.lang = Lang::en;
    else return false;
  } else {  // warn=no-NAME, warn=NAME; NAME with or without its "W-"
    const bool off = value.starts_with("no-");
    std::string id = off ? value.substr(3) : value;
    if (!id.starts_with("W-")) id = "W-" + id;
    const int w = find_warning(id);
    if (w < 0) return false;
    line.warnings.off.set(static_cast<size_t>(w), off);
  }
  return true;
}

// Options begin with '-' or, as on DOS, '/'. An argument that begins with
// '/' and holds another '/' is an absolute path, not an option: no option
// has a second slash. A lone '-' is standard input.
bool is_option(const std::string& arg) {
  if (arg == "-") return false;
  if (arg.starts_with('-')) return true;
  return arg.starts_with('/') && arg.find('/', 1) == std::string::npos;
}

void show_usage(Console& out, Lang lang) {
  out.write(sjis(Text::kUsage1, lang));
  out.write("\n");
  out.write(sjis(Text::kUsage2, lang));
  out.write("\n");
  out.write(sjis(Text::kUsage3, lang));
  out.write("\n");
}

// Why a long option that stayed among the one-letter ones is wrong.
std::string long_option_fault(const std::string& arg) {
  const size_t eq = arg.find('=');
  const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
  const LongOption* o = find_long_option(name);
  if (!o) return "unrecognized option '" + arg + "'";
  if (o->takes_value && eq != std::string::npos && eq + 1 < arg.size())
    return "option '--" + name + "' does not know the value '" + arg.substr(eq + 1) + "'";
  if (o->takes_value) return "option '--" + name + "' requires a value";
  return "option '--" + name + "' takes no value";
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  bool names_begun = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (names_begun || line.options_ended || !is_option(arg)) {
      line.names.push_back(arg);
      names_begun = true;
    } else if (arg == "--") {
      line.options_ended = true;
    } else if (arg.starts_with("--")) {
      const size_t eq = arg.find('=');
      const LongOption* o = find_long_option(arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2));
      std::string value;
      bool right = o && (o->takes_value || eq == std::string::npos);
      if (right && o->takes_value) {
        if (eq != std::string::npos)
          value = arg.substr(eq + 1);
        else if (i + 1 < args.size())
          value = args[++i];
        right = !value.empty();
      }
      if (!right)
        line.options.push_back(arg);  // the parameter error, in its turn
      else if (!apply(line, o->name, value))
        line.options.push_back("--" + std::string(o->name) + "=" + value);
    } else {
      line.options.push_back(arg);
    }
  }
  return line;
}

RunSettings read_command_line(const CommandLine& line, Console& out, Console& err, Lang lang) {
  if (line.options.size() + line.names.size() > kMaxArguments) {
    out.write(sjis(Text::kShortUsage1, lang));
    out.write(sjis(Text::kShortUsage2, lang));
    throw Stop(ExitStatus::too_many_arguments);
  }
  RunSettings settings;
  for (const std::string& option : line.options) {
    if (option.starts_with("--")) {
      err.write("zelcust: " + long_option_fault(option) + "\n");
      out.write(sjis(Text::kBadParameter, lang));
      out.write("\n");
      show_usage(out, lang);
      throw Stop(ExitStatus::usage);
    }
    // Only the second character counts; an argument that is only '/' has
    // its terminator there.
    char letter = option.size() > 1 ? option[1] : '\0';
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 0x20);
    if (letter == 'K') {
      settings.key_list = true;
      continue;
    }
    if (letter != '?') {
      out.write(sjis(Text::kBadParameter, lang));
      out.write("\n");
    }
    show_usage(out, lang);
    throw Stop(ExitStatus::usage);
  }
  if (!line.names.empty()) settings.input = line.names[0];
  if (line.names.size() > 1) settings.target = line.names[1];
  if (settings.input == "-") {
    settings.from_stdin = true;
    if (line.stdin_name) settings.input = *line.stdin_name;
  }
  settings.check = line.check;
  settings.backup = line.backup;
  settings.in_place = line.in_place;
  settings.output = line.output;
  settings.depfile = line.depfile;
  settings.stats = line.stats;
  if (line.names.size() > 1 && settings.target.starts_with("--") && !line.options_ended)
    err.write("zelcust: hint: options come before the file names; '" + settings.target +
              "' is taken as the name of the program file\n");
  print(out, sjis(Text::kInputFile, lang), {Name{settings.input}});
  if (!settings.check) print(out, sjis(Text::kOutputFile, lang), {Name{settings.written()}});
  return settings;
}

void print_help(Console& out) { out.write(sjis(Text::kHelp)); }

void print_version(Console& out) { out.write("zelcust " ZEL_VERSION "\n"); }

}  // namespace zel
