// SPDX-License-Identifier: MIT
// The console texts' formatting: %s, %d and %c filled in order.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/console.h"

namespace zel {

// A name from the command line, the file system or the configuration, which
// a console shows as it is where it is UTF-8 (Console::write_name).
struct Name {
  std::string_view bytes;
};

// One argument of format(): a text, a name, a number (%d) or a character
// (%c).
struct FormatArg {
  FormatArg(Name n) : text(n.bytes), is_name(true) {}
  FormatArg(std::string_view s) : text(s) {}
  FormatArg(const std::string& s) : text(s) {}
  FormatArg(const char* s) : text(s) {}
  FormatArg(int n) : is_number(true), number(n) {}
  FormatArg(char c) : is_char(true), ch(c) {}

  std::string_view text;
  bool is_name = false;
  bool is_number = false;
  int number = 0;
  bool is_char = false;
  char ch = 0;
};

// Fills %s, %d and %c of a format with the arguments in order. '%' never
// occurs as the second byte of a Shift_JIS character, so the format may hold
// double-byte text.
std::string format(std::string_view fmt, std::initializer_list<FormatArg> args);

// The same onto a console, each name through write_name.
void print(Console& out, std::string_view fmt, std::initializer_list<FormatArg> args);

}  // namespace zel
