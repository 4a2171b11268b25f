// SPDX-License-Identifier: MIT
// The names of a configuration as its files write them: where each label,
// #def body and #string variable is defined and where it is named, the key
// specs and help texts of the '>' lines, the items set, the macro commands,
// the #include lines and the blocks that fold. Built from the lines of the
// files as the compiler reads them (Shift_JIS), with the reader's own split
// and cleaning, but without evaluating #if or replaying bodies: an editor
// needs every name it shows, in every branch. The language server answers
// its requests from it; the suggestions of misspelt labels come from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/files.h"
#include "reader/text_file.h"

namespace zel {

// Bytes [begin, end) of line `line` (1-based) of file `file` (an index into
// Outline::files), in the line as read.
struct NamePlace {
  int file = 0;
  int32_t line = 0;
  uint32_t begin = 0, end = 0;
};

enum class NameKind : uint8_t { macro_label, menu_label, launch_label, def, string, include };

// A name defined or named: a label, a body, a variable, or an #include's
// file name (`name` as the compiler compares it; for an #include, the name
// as written).
struct NameUse {
  NameKind kind;
  std::string name;
  NamePlace at;
  bool definition = false;
};

// A key spec of a '>' line of *MACRO: the key (-1: no such key), its
// modifier, and the label it binds.
struct KeySpec {
  int key = -1;
  int modifier = 0;
  std::string label;
  NamePlace at;
};

// A statement that sets an item of *COLOR or *OTHER.
struct ItemSetting {
  int section = 0;
  std::string item;  // as written, cleaned
  std::string value;
  NamePlace at;
};

// A macro command line: the command's word (code 0: no command of that
// name).
struct CommandUse {
  int code = 0;
  NamePlace at;
};

// Lines first..last of a file that belong together.
struct FoldBlock {
  enum Kind : uint8_t { section, body, conditional };
  Kind kind;
  int file = 0;
  int32_t first = 0, last = 0;
  std::string name;  // a section's header, a body's name
};

// What a '>' line of *MACRO says of its label beyond its name.
struct LabelLine {
  std::string label;
  NamePlace at;
  std::string help;  // the help text behind '%', cleaned (Shift_JIS)
  bool has_help = false;
};

struct OutlineFile {
  std::string path;
  std::string text;  // Shift_JIS, as the compiler reads it
  int section = -1;  // the section its first line is in: its includer's
  // Each line of `text` as the reader takes it (offset and size), made
  // when the file is added to an outline.
  std::vector<std::pair<uint32_t, uint32_t>> lines = {};
};

struct Outline {
  std::vector<OutlineFile> files;
  std::vector<NameUse> names;
  std::vector<KeySpec> keys;
  std::vector<ItemSetting> items;
  std::vector<CommandUse> commands;
  std::vector<FoldBlock> folds;
  std::vector<LabelLine> label_lines;
  // Every #string definition's value as written behind its '=', by the
  // place of its name (the same order as the definitions in `names`).
  std::vector<std::pair<NamePlace, std::string>> string_values;

  // The line `line` (1-based) of a file, without its line end.
  std::string_view line(int file, int32_t line) const;
  // The definition of a name, the first where there are several.
  const NameUse* definition(NameKind kind, std::string_view name) const;
  // The name used or defined at a byte of a line, if any.
  const NameUse* name_at(int file, int32_t line, uint32_t byte) const;
  int file_index(std::string_view path) const;
  // The section a line of a file is in (-1: none).
  int section_at(int file, int32_t line) const;
};

// The outline of a configuration's files, the main file first.
Outline outline_of(std::vector<OutlineFile> files);
// Walks one more file into an outline.
void add_file(Outline& outline, OutlineFile file);


// The outline of a configuration and the files its #include lines name
// (each once, at most kMaxOutlineFiles), opened through `opener` and read
// in Shift_JIS as the compiler reads them; a file that cannot be opened is
// left out.
inline constexpr size_t kMaxOutlineFiles = 256;
Outline outline_of_configuration(const std::string& main, FileOpener& opener, InputCharset charset);

// The section of a header's name (letter case folded; "*MACRO"), or -1.
int section_of_header(std::string_view header);

}  // namespace zel
