// The byte sink for everything the program prints. Texts are Shift_JIS bytes;
// lines end with LF.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zel {

class Console {
 public:
  virtual ~Console() = default;
  virtual void write(std::string_view bytes) = 0;
};

// Collects the output in memory (tests, fuzzing).
class StringConsole : public Console {
 public:
  void write(std::string_view bytes) override { text_.append(bytes); }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

// Writes to a C stream, buffered; flushed by the process exit.
class StreamConsole : public Console {
 public:
  explicit StreamConsole(std::FILE* stream) : stream_(stream) {}
  void write(std::string_view bytes) override;

 private:
  std::FILE* stream_;
};

// One argument of format(): a text, a number (%d) or a character (%c).
struct FormatArg {
  FormatArg(std::string_view s) : text(s) {}
  FormatArg(const std::string& s) : text(s) {}
  FormatArg(const char* s) : text(s) {}
  FormatArg(int n) : is_number(true), number(n) {}
  FormatArg(char c) : is_char(true), ch(c) {}

  std::string_view text;
  bool is_number = false;
  int number = 0;
  bool is_char = false;
  char ch = 0;
};

// Fills %s, %d and %c of a format with the arguments in order. '%' never
// occurs as the second byte of a Shift_JIS character, so the format may hold
// double-byte text.
std::string format(std::string_view fmt, std::initializer_list<FormatArg> args);

}  // namespace zel
