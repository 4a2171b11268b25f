#include "base/format.h"

namespace zel {

std::string format(std::string_view fmt, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(fmt.size() + 32);
  const FormatArg* arg = args.begin();
  for (size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (c != '%' || i + 1 == fmt.size()) {
      out += c;
      continue;
    }
    char conv = fmt[++i];
    if (conv == '%') {
      out += '%';
      continue;
    }
    if (arg == args.end()) continue;
    const FormatArg& a = *arg++;
    if (a.is_number)
      out += std::to_string(a.number);
    else if (a.is_char)
      out += a.ch;
    else
      out.append(a.text);
  }
  return out;
}

}  // namespace zel
