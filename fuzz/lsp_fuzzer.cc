// SPDX-License-Identifier: MIT
// libFuzzer harness: arbitrary bytes as the language server's standard
// input, through the framing and the server; nothing may crash, and every
// message out is one JSON value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "base/files.h"
#include "lsp/framing.h"
#include "lsp/server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!in) return 0;
  zel::MemoryFiles files;
  zel::lsp::Server server(files);
  zel::lsp::MessageReader reader(in);
  while (const std::optional<std::string> body = reader.next()) {
    for (const std::string& out : server.handle(*body))
      if (nlohmann::json::parse(out, nullptr, false).is_discarded()) std::abort();
    if (server.exited()) break;
  }
  std::fclose(in);
  return 0;
}
