// SPDX-License-Identifier: MIT
// libFuzzer harness: every line of the input, cut at the length of a
// physical line, goes through the line walk and through the functions it
// replaced; any difference in the statements or the diagnostics is a
// finding.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "line_walk_reference.h"
#include "reader/lexical.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const zel::StringRegistry strings = zel::test::walk_registry();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  bool warn = false;
  while (!input.empty()) {
    const size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    if (line.size() > zel::kLineLimit) line = line.substr(0, zel::kLineLimit);
    if (zel::test::by_reference(strings, line, warn) != zel::test::by_walk(strings, line, warn)) std::abort();
    warn = !warn;
  }
  return 0;
}
