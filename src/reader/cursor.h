// SPDX-License-Identifier: MIT
// The cursor: the one owner of the source position, which reports name.
// Only its calls change it: entering a file (undone when the scope ends),
// entering and leaving a #def body, and moving to a line.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/diagnostics.h"

namespace zel {

class Cursor {
 public:
  Cursor() = default;
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  const SourcePosition& position() const { return p_; }
  std::string_view file_name() const { return p_.name; }
  int32_t line() const { return p_.line; }

  // A line: the position moves to `line` of the file or body it is in.
  void to_line(int32_t line) { p_.line = line; }
  void next_line() { ++p_.line; }

  // Runs `report` with the position at `line`, and moves back.
  template <typename F>
  void at_line(int32_t line, F report) {
    const int32_t now = std::exchange(p_.line, line);
    report();
    p_.line = now;
  }

  // The position at the start of the file `name` for as long as the scope
  // lives: included from where the cursor stood, unless it is the
  // configuration itself (at depth 1). Where the cursor stood comes back
  // when the scope ends, also by a stop. The scope keeps the file's
  // #include lines.
  class FileScope {
   public:
    FileScope(const FileScope&) = delete;
    FileScope& operator=(const FileScope&) = delete;
    ~FileScope() { c_.p_ = includer_; }
    // Where the cursor stood: the #include line.
    const SourcePosition& includer() const { return includer_; }

   private:
    friend class Cursor;
    FileScope(Cursor& c, std::string_view name, int depth) : c_(c), includer_(c.p_) {
      if (depth > 1) {
        chain_.reserve(includer_.includes.size() + 1);
        chain_.push_back({std::string(includer_.name), includer_.line, std::string(includer_.path)});
        chain_.insert(chain_.end(), includer_.includes.begin(), includer_.includes.end());
      }
      c.p_ = SourcePosition{};
      c.p_.words = includer_.words;
      c.p_.name = name;
      c.p_.includes = chain_;
      c.p_.reading = ++c.readings_;
    }
    Cursor& c_;
    SourcePosition includer_;
    std::vector<SourceSite> chain_;
  };
  [[nodiscard]] FileScope enter_file(std::string_view name, int depth) { return FileScope(*this, name, depth); }

  // Who finds the words of the reports in their lines, from now on.
  void locate_words_with(const WordLocator* words) { p_.words = words; }

  // The file entered has been opened under `path` (kept by the caller for
  // as long as the file is read).
  void opened_as(std::string_view path) { p_.path = path; }

  // The replay of a body called at the current line: the position names the
  // body's file (`source`, its `path` and the #include lines that led to it
  // where it was defined, as the registry keeps them) and `body`, with the
  // call as its call site; leave_body goes back to the call.
  // A body line never calls a body, so the call site is all there is to put
  // back.
  void enter_body(std::string_view body, std::string_view source, std::string_view path,
                  std::span<const SourceSite> includes) {
    p_.call = SourceSiteView{p_.name, p_.line, p_.path};
    p_.call_includes = p_.includes;
    p_.body = body;
    p_.name = source;
    p_.path = path;
    p_.includes = includes;
  }
  void leave_body() {
    p_.name = p_.call->name;
    p_.line = p_.call->line;
    p_.path = p_.call->path;
    p_.includes = p_.call_includes;  // call_includes is read only while a body is replayed
    p_.call.reset();
    p_.body = {};
  }

 private:
  SourcePosition p_;
  uint32_t readings_ = 0;
};

}  // namespace zel
