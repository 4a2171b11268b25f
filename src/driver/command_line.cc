#include "driver/command_line.h"

#include "base/exit_status.h"
#include "base/format.h"
#include "base/messages.h"

namespace zel {

namespace {

constexpr size_t kMaxArguments = 3;

void show_usage(Console& out) {
  out.write(sjis(Text::kUsage1));
  out.write("\n");
  out.write(sjis(Text::kUsage2));
  out.write("\n");
  out.write(sjis(Text::kUsage3));
  out.write("\n");
}

// Options begin with '-' or, as on DOS, '/'. An argument that begins with
// '/' and holds another '/' is an absolute path, not an option: no option
// has a second slash.
bool is_option(const std::string& arg) {
  if (arg.starts_with('-')) return true;
  return arg.starts_with('/') && arg.find('/', 1) == std::string::npos;
}

}  // namespace

RunSettings read_command_line(const std::vector<std::string>& args, Console& out) {
  if (args.size() > kMaxArguments) {
    out.write(sjis(Text::kShortUsage1));
    out.write(sjis(Text::kShortUsage2));
    throw Stop(ExitStatus::too_many_arguments);
  }
  RunSettings settings;
  size_t i = 0;
  for (; i < args.size() && is_option(args[i]); ++i) {
    // Only the second character counts; an argument that is only '-' or '/'
    // has its terminator there.
    char letter = args[i].size() > 1 ? args[i][1] : '\0';
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 0x20);
    if (letter == 'K') {
      settings.key_list = true;
      continue;
    }
    if (letter != '?') {
      out.write(sjis(Text::kBadParameter));
      out.write("\n");
    }
    show_usage(out);
    throw Stop(ExitStatus::usage);
  }
  if (i < args.size()) {
    settings.input = args[i];
    if (i + 1 < args.size()) settings.target = args[i + 1];
  }
  out.write(format(sjis(Text::kInputFile), {settings.input}));
  out.write(format(sjis(Text::kOutputFile), {settings.target}));
  return settings;
}

}  // namespace zel
