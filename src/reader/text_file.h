// Text-mode reading of configuration files: files are opened by name through
// a FileOpener (the disk, or memory in tests), and read as text: every
// carriage return is dropped and the first Ctrl-Z ends the file.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace zel {

// Raw bytes of one open file.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes; 0 at the end of the file.
  virtual size_t read(char* data, size_t size) = 0;
};

class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // The file's bytes, or null when it cannot be opened.
  virtual std::unique_ptr<ByteSource> open(const std::string& name) = 0;
};

// Opens files on disk, by the name as written, relative to the working
// directory. A directory cannot be opened.
class DiskFiles : public FileOpener {
 public:
  std::unique_ptr<ByteSource> open(const std::string& name) override;
};

// Serves files from memory.
class MemoryFiles : public FileOpener {
 public:
  void add(const std::string& name, std::string contents) { files_[name] = std::move(contents); }
  std::unique_ptr<ByteSource> open(const std::string& name) override;

 private:
  std::map<std::string, std::string> files_;
};

// The longest physical line the reader keeps; the rest of a longer line is
// dropped.
inline constexpr size_t kLineLimit = 256;

class TextFile {
 public:
  explicit TextFile(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

  // The next character, or -1 once the end has been reached.
  int get() {
    if (pos_ == end_ && !refill()) return -1;
    return static_cast<unsigned char>(buffer_[pos_++]);
  }

  // Reads one physical line into `line`: up to kLineLimit characters, the rest
  // up to the line feed dropped; a zero byte ends the text. Returns false at
  // the end of input; the characters read since the last line feed are then
  // dropped, so a last line without a line feed is never delivered.
  bool read_physical_line(std::string& line);

 private:
  bool refill();

  std::unique_ptr<ByteSource> source_;
  char buffer_[16384];
  size_t pos_ = 0, end_ = 0;
  bool ended_ = false;
};

}  // namespace zel
