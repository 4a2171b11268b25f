// A fatal stop: its text has been printed, and the run ends with this status.
// Thrown where the stop happens and caught only by the run's entry point,
// which shows `reason` (the system's, in English) on standard error.
#pragma once

#include <string>
#include <utility>

namespace zel {

struct Stop {
  explicit Stop(int s, std::string r = {}) : status(s), reason(std::move(r)) {}
  int status;
  std::string reason;  // "<name>: <what the system said>", or empty
};

}  // namespace zel
