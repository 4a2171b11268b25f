// Text-mode reading of a configuration file's bytes: every carriage return
// is dropped, the first Ctrl-Z ends the file, and lines are cut at the
// reader's limit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "reader/files.h"

namespace zel {

// The longest physical line the reader keeps; the rest of a longer line is
// dropped.
inline constexpr size_t kLineLimit = 256;

class TextFile {
 public:
  // Adds every byte read from `source` to `bytes_read`.
  TextFile(std::unique_ptr<ByteSource> source, uint64_t& bytes_read)
      : source_(std::move(source)), bytes_read_(bytes_read) {}

  // Reads one physical line into `line`: up to kLineLimit characters, the rest
  // up to the line feed dropped; a zero byte ends the text. Returns false at
  // the end of input; the characters read since the last line feed are then
  // dropped, so a last line without a line feed is never delivered.
  bool read_physical_line(std::string& line);

  // The errno of a failed read, which ended the file early; 0 when it ended
  // as files do.
  int error() const { return error_; }

 private:
  bool refill();

  std::unique_ptr<ByteSource> source_;
  uint64_t& bytes_read_;
  int error_ = 0;
  char buffer_[16384];
  size_t pos_ = 0, end_ = 0;
  bool ended_ = false;
};

}  // namespace zel
