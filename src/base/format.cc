// SPDX-License-Identifier: MIT
#include "base/format.h"

namespace zel {

namespace {

// Fills the format, sending each name to `name` and everything else to
// `out`.
template <typename Name>
void fill(std::string& out, std::string_view fmt, std::initializer_list<FormatArg> args, Name name) {
  const FormatArg* arg = args.begin();
  for (size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    // A lone '%' at the very end is copied as it is.
    if (c != '%' || i + 1 == fmt.size()) {
      out += c;
      continue;
    }
    char conv = fmt[++i];
    if (conv == '%') {
      out += '%';
      continue;
    }
    // With no argument left, the conversion is dropped and prints nothing.
    if (arg == args.end()) continue;
    const FormatArg& a = *arg++;
    // The argument's own type decides what is printed; the letter after '%' is not checked.
    if (a.is_number)
      out += std::to_string(a.number);
    else if (a.is_char)
      out += a.ch;
    else if (a.is_name)
      name(out, a.text);
    else
      out.append(a.text);
  }
}

}  // namespace

std::string format(std::string_view fmt, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(fmt.size() + 32);
  fill(out, fmt, args, [](std::string& o, std::string_view n) { o.append(n); });
  return out;
}

void print(Console& console, std::string_view fmt, std::initializer_list<FormatArg> args) {
  std::string out;
  // Here `o` is `out` itself: the text before a name is written and cleared first, which keeps the
  // order. "%s:%d" writes an empty text, the name, then ":12" at the end.
  fill(out, fmt, args, [&](std::string& o, std::string_view n) {
    console.write(o);
    o.clear();
    console.write_name(n);
  });
  console.write(out);
}

}  // namespace zel
