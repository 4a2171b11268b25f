#include "reader/line_source.h"

#include <utility>

#include "reader/lexical.h"

namespace zel {

namespace {

// A line that can hold neither a section header nor a directive, and whose
// substitution has no effect besides the cut at ';'.
bool passes_over(std::string_view line) {
  static constexpr ByteSet kStops("*#'");
  return next_of(line, 0, kStops) == line.size();
}

}  // namespace

bool LineSource::next_statement(TextFile& file, std::string& line, bool headers_and_directives_only) {
  if (!pending_.empty()) {
    // The remainder was substituted with the rest of its line.
    line.swap(pending_);
    pending_.clear();
    split_statement(line, pending_);
    return true;
  }
  for (;;) {
    if (replay_.active) {
      const MacroBody& body = macros_.body(replay_.index);
      if (replay_.next < body.count) {
        const BodyLine& b = macros_.line(body, replay_.next++);
        line = macros_.text(b);
        diag_.line = b.line;
        if (headers_and_directives_only && passes_over(line)) continue;
        strings_.substitute(line, scratch_, diag_);
        split_statement(line, pending_);
        return true;
      }
      diag_.source_name = std::move(replay_.saved_name);
      diag_.line = replay_.saved_line;
      replay_ = Replay{};
    }
    if (!file.read_physical_line(line)) return false;
    diag_.line = static_cast<int16_t>(diag_.line + 1);
    if (is_macro_call(line)) start_replay(line);
    if (headers_and_directives_only && passes_over(line)) continue;
    strings_.substitute(line, scratch_, diag_);
    // The values may have brought in a '*' or '#'; if not, none of the
    // line's statements is wanted.
    if (headers_and_directives_only && passes_over(line)) continue;
    split_statement(line, pending_);
    return true;
  }
}

void LineSource::start_replay(std::string& line) {
  const std::string_view name = std::string_view(line).substr(line.find('%') + 1);
  const int index = macros_.find(name, diag_);
  const MacroBody& body = macros_.body(index);
  replay_.active = true;
  replay_.index = index;
  replay_.saved_name = diag_.source_name;
  replay_.saved_line = diag_.line;
  diag_.source_name = body.source_name;
  if (body.count == 0) {
    // A body with no line replays as nothing.
    replay_.next = 0;
    diag_.line = 0;
    line.clear();
    return;
  }
  const BodyLine& first = macros_.line(body, 0);
  diag_.line = first.line;
  line = macros_.text(first);
  replay_.next = 1;
}

bool LineSource::read_directive_line(TextFile& file, std::string& line, int16_t& line_no) {
  if (replay_.active) {
    const MacroBody& body = macros_.body(replay_.index);
    if (replay_.next >= body.count) return false;
    const BodyLine& b = macros_.line(body, replay_.next++);
    line = macros_.text(b);
    line_no = b.line;
    return true;
  }
  if (!file.read_physical_line(line)) return false;
  line_no = static_cast<int16_t>(line_no + 1);
  return true;
}

}  // namespace zel
