// A fatal stop: its text has been printed, and the run ends with this status.
// Thrown where the stop happens and caught only by the run's entry point.
#pragma once

namespace zel {

struct Stop {
  int status;
};

}  // namespace zel
