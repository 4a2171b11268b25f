// SPDX-License-Identifier: MIT
// The framing of the Language Server Protocol: each message is a block of
// headers ("Content-Length: N" among them), a blank line and N bytes of
// JSON.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace zel::lsp {

// Reads framed messages from a stream.
class MessageReader {
 public:
  explicit MessageReader(std::FILE* in) : in_(in) {}
  // The next message's body; none at the end of the input. A header block
  // without a Content-Length is passed over (`malformed` counts them).
  std::optional<std::string> next();
  int malformed() const { return malformed_; }

 private:
  std::FILE* in_;
  int malformed_ = 0;
};

// The framed form of a message body.
std::string framed(const std::string& body);

}  // namespace zel::lsp
