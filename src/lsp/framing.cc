// SPDX-License-Identifier: MIT
#include "lsp/framing.h"

#include <cctype>
#include <cstdlib>
#include <strings.h>

namespace zel::lsp {

namespace {

// One header line without its CR LF; none at the end of the input.
std::optional<std::string> header_line(std::FILE* in) {
  std::string line;
  for (int c; (c = std::fgetc(in)) != EOF;) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    line += static_cast<char>(c);
    // The part read so far is returned as a line, and the next call reads on from there.
    if (line.size() > 4096) break;  // no header is that long
  }
  return line.empty() ? std::nullopt : std::optional<std::string>(line);
}

}  // namespace

std::optional<std::string> MessageReader::next() {
  for (;;) {
    // Fresh for each header block, so a length from one block never reaches the next.
    std::optional<size_t> length;
    bool any = false;
    for (;;) {
      const std::optional<std::string> line = header_line(in_);
      if (!line) return std::nullopt;
      if (line->empty()) {
        if (any) break;
        continue;  // blank lines between messages
      }
      any = true;
      constexpr char kLength[] = "content-length:";
      if (line->size() > sizeof kLength - 1 && strncasecmp(line->c_str(), kLength, sizeof kLength - 1) == 0) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(line->c_str() + sizeof kLength - 1, &end, 10);
        // Digits must run to the end of the line and give at most 64 MiB (67108864); otherwise the
        // length stays unset, or as an earlier header set it.
        if (end && *end == '\0' && n <= (64u << 20)) length = n;
      }
    }
    if (!length) {
      ++malformed_;
      continue;
    }
    std::string body(*length, '\0');
    // Fewer bytes than announced mean the input ended or failed, so the partial body is dropped.
    if (*length > 0 && std::fread(body.data(), 1, *length, in_) != *length) return std::nullopt;
    return body;
  }
}

std::string framed(const std::string& body) {
  // The length counts bytes, not characters: a body of "{}" gives 2.
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace zel::lsp
