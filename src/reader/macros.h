// SPDX-License-Identifier: MIT
// #def macro definitions: the registry, the stored bodies, and the reading
// and skipping of a body.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "base/name_uses.h"
#include "base/byte_scan.h"
#include "base/diagnostics.h"
#include "base/name_registry.h"
#include "base/text_buffer.h"
#include "reader/string_vars.h"
#include "reader/text_file.h"

namespace zel {

struct BodyLine {
  int32_t line;          // the physical line's number in the defining file
  uint32_t start, size;  // the line exactly as read, never empty, in the registry's text
};

// The file a body is written in, as the reading of it that defined the
// body found it: its name as written, the path it was opened under, and the
// #include lines that led to it; kept by the registry once for the bodies of
// one reading.
struct BodySource {
  std::string_view name, path;
  std::vector<SourceSite> includes;
};

struct MacroBody {
  std::string_view name;       // kept by the registry
  const BodySource* source;    // kept by the registry
  uint32_t first = 0, count = 0;  // its lines in the registry's list
  // Whether a line holds a '*' or '#', and what the references of its lines
  // can bring in: where no handler wants a statement, the replay of a body
  // without marks, whose references bring in none, does nothing.
  bool holds_marks = false;
  StringRegistry::References references;
};

class MacroRegistry {
 public:
  static constexpr int kCapacity = 2048;
  // A body's bytes as stored: the source name and its terminator, each line
  // with a 16-bit number and a terminator, and a 4-byte end mark.
  static constexpr size_t kBodyBytes = 16384;
  static constexpr size_t kReservedLines = 10000;

  // The bodies never move: positions name them while they are replayed.
  // The lines and their text have room for some ten thousand body lines
  // before they first grow: reserved, not written, so that a small
  // configuration makes no page of it resident, and a large one copies
  // none as it grows.
  MacroRegistry() : names_(kCapacity), text_(kReservedLines * 24) {
    bodies_.reserve(kCapacity);
    lines_.reserve(kReservedLines);
  }
  // The bodies view the registry's own names.
  MacroRegistry(const MacroRegistry&) = delete;
  MacroRegistry& operator=(const MacroRegistry&) = delete;

  // Pass 1's #def: stores the body up to the end line and returns the number
  // of the last physical line read. Reports error 20 once for each earlier
  // definition of the name, 34 when the registry is full (the body is then
  // stepped over), 35 when the body outgrows kBodyBytes (it stops growing).
  // `name` is not used once the first body line is read: it may lie where
  // the file's reading refills. `where` is the position of the #def line:
  // its line, the file the body is in, as written and as opened, and the
  // #include lines that led to it.
  int32_t define(TextFile& file, std::string_view name, const SourcePosition& where, Diagnostics& diag);

  // Pass 2's #def: steps over the body as define() reads it.
  static int32_t skip_body(TextFile& file, int32_t line);

  // The index of the first definition of `name`. When there is none, runs
  // `before_report` (which may say where the name lies), reports error 21
  // and throws the Fault that ends the compile.
  template <typename F>
  int find(std::string_view name, Diagnostics& diag, F before_report) const {
    const int index = names_.find(name, diag);
    if (index < 0) {
      before_report();
      stop_undefined(name, diag);
    }
    uses_.named(index);
    return index;
  }

  // Which bodies are called, kept where W-unused-def is asked for.
  void track_uses(bool on) { uses_ = NameUses(on); }
  const NameUses& uses() const { return uses_; }

  const MacroBody& body(int index) const { return bodies_[static_cast<size_t>(index)]; }
  int count() const { return names_.count(); }
  // Line `n` of a body, n < body.count.
  const BodyLine& line(const MacroBody& body, size_t n) const { return lines_[body.first + n]; }
  std::string_view text(const BodyLine& l) const { return {text_.data() + l.start, l.size}; }

 private:
  [[noreturn, gnu::cold]] static void stop_undefined(std::string_view name, Diagnostics& diag);

  NameRegistry names_;
  std::vector<MacroBody> bodies_;
  // Every body's lines, one body behind the other, and their texts, with
  // 16 zero bytes behind the last: a body line is walked where it lies.
  std::vector<BodyLine> lines_;
  TextBuffer<PaddedLine::kPadding> text_;
  // The bodies' names and the names and paths of the files they are written
  // in, which never move.
  StableText names_text_;
  // The files the bodies are written in, once for each run of bodies of one
  // reading of a file; a deque never moves them.
  std::deque<BodySource> sources_;
  uint32_t last_reading_ = 0;
  // Calls find bodies through a const registry; that they were called is
  // no part of what the registry holds.
  mutable NameUses uses_;
};

// The line that ends a body: from its first '#' on, exactly "#enddef".
// Inline: every body line is asked, in both passes.
inline bool is_end_line(std::string_view line) {
  // The end first: mostly a line is no end line, and says so there.
  constexpr std::string_view kEnd = "#enddef";
  const size_t n = line.size();
  if (n < kEnd.size() || !same_bytes(line.data() + n - kEnd.size(), kEnd.data(), kEnd.size())) return false;
  return n == kEnd.size() || line.find('#') == n - kEnd.size();
}

}  // namespace zel
