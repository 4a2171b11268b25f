// SPDX-License-Identifier: MIT
#include "reader/macros.h"

#include "base/byte_scan.h"
#include "reader/input_fault.h"

namespace zel {

// Counts each physical line on from the #def's number, empty lines and the end line included, so
// the result matches define()'s; without an end line it runs to the end of the file.
int32_t MacroRegistry::skip_body(TextFile& file, int32_t line) {
  std::string_view text;
  while (file.next_line(text)) {
    ++line;
    if (is_end_line(text)) break;
  }
  return line;
}

int32_t MacroRegistry::define(TextFile& file, std::string_view name, const SourcePosition& where,
                              Diagnostics& diag) {
  int32_t line = where.line;
  if (names_.full()) {
    diag.report(Error::too_many_defs);
    return skip_body(file, line);
  }
  int earlier = 0;
  // A duplicate takes a slot too, and bodies_ grows by one for each slot, so a slot's number is
  // also its body's index.
  const int slot = names_.add(name, &earlier);
  if (earlier == 0) uses_.defined(slot, name, where);
  diag.report(Error::duplicate_def, earlier, name);
  // The bodies of a reading of a file come one behind the other: its names
  // and #include lines are kept once.
  if (sources_.empty() || where.reading != last_reading_) {
    sources_.push_back({names_text_.append(where.name), names_text_.append(where.path),
                        std::vector<SourceSite>(where.includes.begin(), where.includes.end())});
    last_reading_ = where.reading;
  }
  MacroBody& body = bodies_.emplace_back(
      MacroBody{names_text_.append(name), &sources_.back(), static_cast<uint32_t>(lines_.size()), 0, false, {}});
  // With the source name zel.cfg the count starts at 12; a 99-byte line adds 102, so 160 of them
  // make 16332 and one more would pass 16384.
  size_t bytes = body.source->name.size() + 1 + 4;
  bool too_long = false;
  std::string_view text;
  bool closed = false;
  while (file.next_line(text)) {
    ++line;
    if (is_end_line(text)) {
      closed = true;
      break;
    }
    // After an overflow the lines are still read, to reach the end line and keep the count, but a
    // later short one is not let in: that would leave a gap in the body.
    if (text.empty() || too_long) continue;
    size_t entry = 2 + text.size() + 1;
    if (bytes + entry > kBodyBytes) {
      diag.report(Error::def_body_too_long);
      too_long = true;
      continue;
    }
    bytes += entry;
    if (const size_t at = next_of_padded<kMarksAndReference>(text.data(), 0, text.size()); at < text.size()) {
      if (text[at] == '\'') {
        body.references.add(StringRegistry::references_in(text, at));
        body.holds_marks = body.holds_marks || holds_header_marks(text, at);
      } else {
        // A mark found first already keeps the body from being passed over, so the line's
        // references need no look.
        body.holds_marks = true;
      }
    }
    // The start is kept as an offset, as text_ may move when it grows.
    lines_.push_back({line, static_cast<uint32_t>(text_.append(text)), static_cast<uint32_t>(text.size())});
    ++body.count;
  }
  // `name` may lie in the file's read buffer, which the body's lines refill.
  if (!closed) diag.warn(Warning::unclosed_def, body.name);
  return line;
}

void MacroRegistry::stop_undefined(std::string_view name, Diagnostics& diag) {
  diag.report(Error::undefined_def, name);
  throw Fault(ExitStatus::diagnostics);  // its diagnostic says it all
}

}  // namespace zel
