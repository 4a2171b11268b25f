// SPDX-License-Identifier: MIT
// The language server: JSON-RPC messages in, the messages to send out. It
// keeps the open buffers and compiles a buffer's configuration whenever it
// is opened, changed or saved; it does no I/O of its own but the disk files
// the compile reads, so a test can drive it message by message.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/messages.h"

namespace zel::lsp {

class Server {
 public:
  // `disk`: the files a configuration includes that no buffer holds.
  explicit Server(FileOpener& disk) : disk_(disk) {}

  // The replies and notifications for one message body.
  std::vector<std::string> handle(const std::string& body);

  bool exited() const { return exited_; }
  // The process's status after exit: 0 after a shutdown, 1 without one.
  int exit_status() const { return shut_down_ ? 0 : 1; }

 private:
  std::vector<std::string> diagnostics_of(const std::string& uri);
  std::optional<std::string> text_of(const std::string& path);
  std::string main_of(const std::string& path);

  FileOpener& disk_;
  std::map<std::string, std::string> buffers_;  // by URI, UTF-8 as the client sends them
  bool initialized_ = false, shut_down_ = false, exited_ = false;
  Lang lang_ = Lang::en;  // the client's, from initialize
};

// The path of a file: URI; empty for another scheme (uri_of_path goes
// back).
std::string path_of_uri(const std::string& uri);

}  // namespace zel::lsp
