// SPDX-License-Identifier: MIT
// The byte sink for everything the program prints. Texts are Shift_JIS bytes;
// lines end with LF.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "base/locale_env.h"

namespace zel {

class Console {
 public:
  virtual ~Console() = default;
  virtual void write(std::string_view bytes) = 0;
  // A name from the command line, the file system or the configuration.
  virtual void write_name(std::string_view bytes) { write(bytes); }
  // Sends what is buffered on; 0, or the errno of the first write that
  // failed since the console was made.
  virtual int flush() { return 0; }
};

// Collects the output in memory (tests, fuzzing).
class StringConsole : public Console {
 public:
  void write(std::string_view bytes) override { text_.append(bytes); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Writes to a C stream, buffered; flushed by the process exit.
class StreamConsole : public Console {
 public:
  explicit StreamConsole(std::FILE* stream) : stream_(stream) {}
  void write(std::string_view bytes) override;
  int flush() override;

 private:
  std::FILE* stream_;
  int error_ = 0;
};

// Converts the Shift_JIS bytes to UTF-8 (code page 932, so 0x5C stays a
// backslash) before they reach another console. A byte that does not start a
// valid character is shown as U+FFFD; a lead byte at the end of one write
// waits for the next.
class Utf8Console : public Console {
 public:
  explicit Utf8Console(Console& next);
  ~Utf8Console() override;
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;
  void write(std::string_view bytes) override;
  // A name that is UTF-8 already (as Linux names are) goes on as it is;
  // another is Shift_JIS like the texts.
  void write_name(std::string_view bytes) override;
  int flush() override { return next_.flush(); }
  // Shows a lead byte still waiting as U+FFFD.
  void finish();

 private:
  Console& next_;
  void* cd_;
  std::string pending_;
};

// Standard output and standard error as the user sees them: Shift_JIS
// bytes, or UTF-8 where console_wants_utf8 says so for the environment and
// each stream.
class StandardOutput {
 public:
  explicit StandardOutput(const LocaleEnvironment& env);
  ~StandardOutput();
  Console& console() { return utf8_ ? static_cast<Console&>(*utf8_) : stream_; }
  // Standard output as bytes, whatever the terminal.
  Console& bytes() { return stream_; }
  // Standard error: unbuffered bytes as they are.
  Console& errors() { return errors_; }
  // Standard error for Shift_JIS texts (diagnostics and warnings), chosen
  // as standard output is.
  Console& error_texts() { return errors_utf8_ ? static_cast<Console&>(*errors_utf8_) : errors_; }

 private:
  StreamConsole stream_;
  StreamConsole errors_{stderr};
  std::unique_ptr<Utf8Console> utf8_;
  std::unique_ptr<Utf8Console> errors_utf8_;
};

// Shift_JIS bytes as UTF-8, a byte that starts no valid character as
// U+FFFD; `lossless` (when given) tells whether every byte converted.
std::string utf8_of(std::string_view sjis, bool* lossless = nullptr);

// Whether a console should get UTF-8: `charset` is the value of
// ZELCUST_CHARSET (null when unset), "sjis" or "utf-8"; otherwise UTF-8
// wherever the locale (`locale_name`, LocaleEnvironment::ctype) is a UTF-8
// one by its name, into pipes and files too; and on a terminal where it is
// unset, C or POSIX, as on any current Linux console.
bool console_wants_utf8(const char* charset, bool is_terminal, const char* locale_name);

}  // namespace zel
