// SPDX-License-Identifier: MIT
// What the reader hands the sections, recorded: the reader's tests run both
// passes over files served from memory into a sink that writes down every
// statement.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "reader/reader.h"

namespace zel::test {

// What the reader hands the sections: every statement of both passes as
// "pass section key=value @source:line" ("key" alone without a value part),
// and the console output.
struct Recording {
  std::vector<std::string> statements;
  std::vector<std::string> copies;  // the statement copy of each
  std::string output;
  int status = 0;  // the status of a fatal stop, else 0
  uint64_t opens = 0;  // of files, in both passes
  std::vector<std::string> diagnostics() const;
  // The statements of one pass only, without the pass number.
  std::vector<std::string> of_pass(int pass) const;
};
Recording record(const std::map<std::string, std::string>& files, uint64_t read_budget = kReadBudget);
Recording record(const std::string& config);

}  // namespace zel::test
