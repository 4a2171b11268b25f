// SPDX-License-Identifier: MIT
// The reader: a pass over a configuration file and every file it includes:
// section headers, the directives, and the dispatch of statements to the
// handler of the current section.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/diagnostics.h"
#include "reader/header_names.h"
#include "reader/line_source.h"
#include "reader/macros.h"
#include "reader/statement.h"
#include "reader/string_vars.h"
#include "reader/text_file.h"

namespace zel {

// Files open at once, the configuration file included; a deeper #include
// reports error 33.
inline constexpr int kIncludeDepth = 16;
// Bytes one pass may read before an #include reports error 39 instead of
// opening its file. Files that include each other several times would
// otherwise be read a number of times exponential in the depth; no real
// configuration comes near it (the largest legal one is 171 KB). Each open
// counts kOpenCost bytes besides those it reads, so that empty files cost
// their opens too, and every line a #def body replays counts its bytes.
inline constexpr uint64_t kReadBudget = uint64_t{256} << 20;
inline constexpr uint64_t kOpenCost = 4096;

class Reader {
 public:
  Reader(Diagnostics& diag, FileOpener& files, StatementSink& sink, uint64_t read_budget = kReadBudget)
      : diag_(diag), files_(files), sink_(sink), definitions_(diag, cursor_, macros_, strings_),
        source_(diag, cursor_, section_, macros_, strings_, definitions_),
        read_budget_(read_budget) {
    diag_.read_position_from(cursor_.position());
    macros_.track_uses(diag.wants(Warning::unused_def));
    strings_.track_uses(diag.wants(Warning::unused_string));
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Runs one pass over the named file. A file that cannot be opened or read
  // throws its Fault; no memory for it throws std::bad_alloc.
  void run_pass(PassNo pass, const std::string& file_name);

  // How the files the passes read are read: all in one charset, or each as
  // its bytes say.
  void read_as(InputCharset charset) { charset_ = charset; }

  // A file a pass has read: the path it was found under and its identity.
  struct FileRead {
    std::string path;
    dev_t dev;
    ino_t ino;
    InputCharset charset;  // as it was read
  };
  // Every file the passes have read, each once, in the order of first
  // reading: the configuration file first.
  std::vector<FileRead> files_read() const { return {files_read_.begin(), files_read_.end()}; }

  int def_count() const { return macros_.count(); }
  // Which bodies were called and variables referenced, where asked for.
  const NameUses& def_uses() const { return macros_.uses(); }
  // The names of the #def bodies defined so far.
  std::vector<std::string> def_names() const {
    std::vector<std::string> names;
    for (int i = 0; i < macros_.count(); ++i) names.emplace_back(macros_.body(i).name);
    return names;
  }
  const NameUses& string_uses() const { return strings_.uses(); }
  int string_count() const { return strings_.count(); }

 private:
  void run_file(const std::string& name, int depth);
  // Opens the file `name` as the current one, stopping the run where it
  // cannot; the includer's position names the #include line.
  TextFile open_file(const std::string& name, int depth, const SourcePosition& includer);
  // Hands each statement of the file to its place.
  void read_statements(TextFile& file, int depth);
  void directive(TextFile& file, const Statement& s, int depth);
  // `from` is how the including file is read: a UTF-8 file names its file
  // in UTF-8, as the file system does.
  void include_file(InputCharset from, std::optional<std::string_view> name, int depth);
  void if_directive(TextFile& file, std::optional<std::string_view> argument, int32_t line);
  void else_directive(TextFile& file, int32_t line);
  enum class SkipEnd { endif, else_, end_of_input };
  // Steps over lines up to the #endif (or, unless `after_else`, the #else)
  // of the branch from `line` on, leaves the position at the last line read
  // and says what ended the walk.
  SkipEnd skip_lines(TextFile& file, int32_t line, bool after_else);
  void warn_at(int32_t line, Warning warning);
  // The errors and warnings for what the reading of a file dropped or could
  // not convert, and for the #if lines it left open.
  void report_what_reading_dropped(const TextFile& file);

  Diagnostics& diag_;
  FileOpener& files_;
  StatementSink& sink_;
  Cursor cursor_;  // where the pass stands; reports name it
  PassNo pass_ = PassNo::one;
  // The files read; the positions view their paths, which a deque never
  // moves. `path_` is the current file's.
  std::deque<FileRead> files_read_;
  const std::string* path_ = nullptr;
  // The lines of the #if directives whose #endif has not come yet; those of
  // the file being read lie from if_base_ on.
  std::vector<int32_t> open_ifs_;
  size_t if_base_ = 0;
  CurrentSection section_;
  MacroRegistry macros_;
  StringRegistry strings_;
  Definitions definitions_;
  LineSource source_;
  std::string skip_line_;
  const uint64_t read_budget_;
  InputCharset charset_ = InputCharset::sjis;
  uint64_t bytes_read_ = 0;  // in this pass
};

}  // namespace zel
