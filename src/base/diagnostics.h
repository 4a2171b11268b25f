// The diagnostic context (current source name and line) and Report error.
#pragma once

#include <cstdint>
#include <string>

#include "base/console.h"
#include "base/messages.h"

namespace zel {

class Diagnostics {
 public:
  explicit Diagnostics(Console& console) : console_(console) {}

  // Prints "Error <source> <line>:<message>" and sets the error flag.
  void report(Error error);

  bool error_flag() const { return error_flag_; }
  Console& console() { return console_; }

  // The file and line being handled; the reader keeps them up to date.
  std::string source_name;
  int16_t line = 0;

 private:
  Console& console_;
  bool error_flag_ = false;
};

}  // namespace zel
