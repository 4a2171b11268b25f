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

#include <nlohmann/json.hpp>

#include "base/fault.h"
#include "base/files.h"
#include "base/messages.h"
#include "compile/compile.h"
#include "compile/outline.h"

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
  struct Buffer {
    std::string text;  // UTF-8, as the client sends it
  };
  // A configuration as last compiled: its outline, and the diagnostics of
  // each of its files by path.
  struct Snapshot {
    std::optional<Outline> outline;  // made at the first request that needs it
    std::map<std::string, nlohmann::json> diagnostics;
  };
  class Files;
  std::vector<std::string> diagnostics_of(const std::string& uri);
  std::optional<std::string> text_of(const std::string& path);
  std::string main_of(const std::string& path);
  Snapshot& snapshot_of(const std::string& main);
  const Outline& outline_of(const std::string& main);
  // Every open buffer over the disk; the places of characters a buffer's
  // charset lacks, by path, to `faults` where given.
  void lay_buffers_over(OverlayFiles& files, std::map<std::string, nlohmann::json>* faults);
  std::string folder_of(const std::string& main) const;
  void add_fault(const Fault& fault, const std::string& main, std::map<std::string, nlohmann::json>& diagnostics) const;
  // The bytes an edited buffer is compiled as, in its file's charset; the
  // places of characters that charset lacks go to `faults`.
  // None: the disk's bytes.
  std::optional<std::string> bytes_of(const std::string& path, const Buffer& buffer, nlohmann::json& faults);
  void configure(const nlohmann::json& settings);
  nlohmann::json capabilities() const;
  std::vector<std::string> files_beside(const std::string& main) const;
  std::vector<std::string> request(const std::string& method, const nlohmann::json& id, const nlohmann::json& params);
  std::vector<std::string> notification(const std::string& method, const nlohmann::json& params);

  FileOpener& disk_;
  std::map<std::string, Buffer> buffers_;  // by URI
  std::map<std::string, Snapshot> snapshots_;  // by main file; emptied by every change
  std::string main_setting_, folder_setting_;  // the client's main file and folder of #include lookups
  std::vector<std::string> include_dirs_;
  bool initialized_ = false, shut_down_ = false, exited_ = false;
  bool utf8_positions_ = false;
  Lang lang_ = Lang::en;  // the client's, from initialize
};

// The path of a file: URI; empty for another scheme (uri_of_path goes
// back).
std::string path_of_uri(const std::string& uri);

}  // namespace zel::lsp
