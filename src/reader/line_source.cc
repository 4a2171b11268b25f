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

bool LineSource::next_body_line(std::string& line, int32_t& line_no) {
  const MacroBody& body = macros_.body(replay_.index);
  if (replay_.next >= body.count) return false;
  const BodyLine& b = macros_.line(body, replay_.next++);
  line = macros_.text(b);
  line_no = b.line;
  return true;
}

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
      if (next_body_line(line, position_.line)) {
        if (headers_and_directives_only && passes_over(line)) continue;
        strings_.substitute(line, scratch_, diag_, warn_unknown_strings_);
        split_statement(line, pending_);
        return true;
      }
      position_ = std::move(replay_.saved);
      replay_ = Replay{};
    }
    if (!file.read_physical_line(line)) return false;
    ++position_.line;
    if (is_macro_call(line)) start_replay(line);
    if (headers_and_directives_only && passes_over(line)) continue;
    strings_.substitute(line, scratch_, diag_, warn_unknown_strings_);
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
  replay_.active = true;
  replay_.index = index;
  replay_.next = 0;
  replay_.saved = position_;
  position_.call = SourceSite{position_.name, position_.line};
  position_.body = name;
  position_.name = macros_.body(index).source_name;
  if (!next_body_line(line, position_.line)) {
    // A body with no line replays as nothing.
    position_.line = 0;
    line.clear();
  }
}

bool LineSource::read_directive_line(TextFile& file, std::string& line, int32_t& line_no) {
  if (replay_.active) return next_body_line(line, line_no);
  if (!file.read_physical_line(line)) return false;
  ++line_no;
  return true;
}

}  // namespace zel
