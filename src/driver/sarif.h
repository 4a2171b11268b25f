// SPDX-License-Identifier: MIT
// The diagnostics of a run as one SARIF 2.1.0 log, for the tools that read
// static analysis results: the findings are kept as they come and the log is
// made once the run has ended.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/diagnostic_forms.h"

namespace zel {

// How the run ended, for the log's invocation.
struct SarifEnd {
  int status = 0;
  bool completed = false;        // the compile ran to its end (diagnostics or none)
  std::string working_folder;    // absolute: the base of the relative paths
  std::vector<std::string> notes;  // the run's own lines for standard error, UTF-8
  std::optional<FatalStop> fatal;
};

class SarifSink : public FormSink {
 public:
  using FormSink::FormSink;
  void emit(const Finding& finding, const SourcePosition& at) override;
  // The whole log, on one line.
  std::string log(const SarifEnd& end) const;

 private:
  std::vector<std::string> results_;
};

}  // namespace zel
