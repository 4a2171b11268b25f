// SPDX-License-Identifier: MIT
// zelcust-lsp: the language server, on standard input and output.
#include <csignal>
#include <cstdio>

#include "lsp/framing.h"
#include "lsp/server.h"
#include "platform/disk_files.h"

int main() {
  // With the signal ignored, writing to a client that has gone fails instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  zel::DiskFiles disk;
  zel::lsp::Server server(disk);
  zel::lsp::MessageReader reader(stdin);
  while (const std::optional<std::string> body = reader.next()) {
    for (const std::string& out : server.handle(*body)) {
      const std::string message = zel::lsp::framed(out);
      std::fwrite(message.data(), 1, message.size(), stdout);
    }
    // Stdout on a pipe is buffered; without this the client could wait for a reply still held
    // here.
    std::fflush(stdout);
    if (server.exited()) break;
  }
  return server.exit_status();
}
