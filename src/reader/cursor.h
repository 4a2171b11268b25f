// The cursor: the one owner of the source position, which reports name.
// Only its calls change it: entering a file (undone when the scope ends),
// entering and leaving a #def body, and moving to a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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
  // when the scope ends, also by a stop.
  class FileScope {
   public:
    FileScope(const FileScope&) = delete;
    FileScope& operator=(const FileScope&) = delete;
    ~FileScope() { c_.p_ = std::move(includer_); }
    // Where the cursor stood: the #include line.
    const SourcePosition& includer() const { return includer_; }

   private:
    friend class Cursor;
    FileScope(Cursor& c, SourcePosition includer) : c_(c), includer_(std::move(includer)) {}
    Cursor& c_;
    SourcePosition includer_;
  };
  [[nodiscard]] FileScope enter_file(std::string_view name, int depth) {
    SourcePosition p;
    p.name = name;
    if (depth > 1) {
      p.includes.push_back({std::string(p_.name), p_.line});
      p.includes.insert(p.includes.end(), p_.includes.begin(), p_.includes.end());
    }
    return FileScope(*this, std::exchange(p_, std::move(p)));
  }

  // The replay of a body called at the current line: the position names the
  // body's file (`source`, as the registry keeps it) and `body`, with the
  // call as its call site; leave_body goes back to the call. A body line
  // never calls a body, so the call site is all there is to put back.
  void enter_body(std::string_view body, std::string_view source) {
    p_.call = SourceSiteView{p_.name, p_.line};
    p_.body = body;
    p_.name = source;
  }
  void leave_body() {
    p_.name = p_.call->name;
    p_.line = p_.call->line;
    p_.call.reset();
    p_.body = {};
  }

 private:
  SourcePosition p_;
};

}  // namespace zel
