// Report error: the diagnostic line at the position the reader keeps.
#pragma once

#include <cstdint>
#include <string>

#include "base/console.h"
#include "base/messages.h"

namespace zel {

// The file and line being handled. The reader owns it and keeps it up to
// date; reports read it.
struct SourcePosition {
  std::string name;
  int16_t line = 0;
};

class Diagnostics {
 public:
  explicit Diagnostics(Console& console) : console_(console) {}

  // Reports name the position `p` holds from now on (the empty name and 0
  // until a reader says where it stands).
  void read_position_from(const SourcePosition& p) { position_ = &p; }
  const SourcePosition& position() const { return *position_; }

  // Prints "Error <source> <line>:<message>" and sets the error flag.
  void report(Error error);
  // The same report `times` times: once for every earlier definition.
  void report(Error error, int times) {
    for (; times > 0; --times) report(error);
  }

  bool error_flag() const { return error_flag_; }

 private:
  static inline const SourcePosition kNowhere{};
  Console& console_;
  const SourcePosition* position_ = &kNowhere;
  bool error_flag_ = false;
};

}  // namespace zel
