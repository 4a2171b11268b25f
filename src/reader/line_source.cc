// SPDX-License-Identifier: MIT
#include "reader/line_source.h"

#include <algorithm>
#include <utility>

#include "reader/lexical.h"

namespace zel {

namespace {

// A byte of these makes a line more than its one word: a blank, a quote, an
// escape, a split, a comment, a value or a reference.
constexpr ByteSet kWordEnds(" \t\"\\:;='");

// An empty line to walk, with 16 readable bytes.
constexpr char kNoLine[PaddedLine::kPadding] = {};

}  // namespace

bool LineSource::next_body_line(std::string_view& line, int32_t& line_no) {
  const MacroBody& body = macros_.body(replay_.index);
  if (replay_.next >= body.count) return false;
  const BodyLine& b = macros_.line(body, replay_.next++);
  line = macros_.text(b);
  line_no = b.line;
  return true;
}

const Statement* LineSource::next_statement(TextFile& file) {
  while (next_ == statements_.size())
    if (!next_line(file)) return nullptr;
  return &statements_[next_++];
}

bool LineSource::next_line(TextFile& file) {
  statements_.count = 0;
  next_ = 0;
  std::string_view line;
  // Where the sink wants none of the section's statements, only headers and
  // directives matter.
  bool unwanted = section_.unwanted();
  for (;;) {
    if (replay_.active) {
      int32_t line_no = 0;
      if (!next_body_line(line, line_no)) {
        cursor_.leave_body();  // back at the call
        replay_.active = false;
        continue;
      }
      cursor_.to_line(line_no);
      file.count_bytes(line.size() + 1);
    } else {
      if (!file.next_line(line)) return false;
      cursor_.next_line();
      // A comment or blank line holds no statement and, as its substitution
      // ends at that ';', no reference either.
      const LineStart start = line_start(line);
      if (start == LineStart::nothing) continue;
      if (start == LineStart::call) {
        if (!start_replay(line)) continue;
        file.count_bytes(line.size() + 1);
      } else if (start == LineStart::text) {
        if (!unwanted || !passes_over(line)) break;
        continue;
      } else if (line[0] == '#' && does_directive(file, line)) {
        continue;
      }
    }
    // A header or directive line, a body line, or a call's first body line.
    if (!line.empty() && (line[0] == '*' || line[0] == '#')) {
      // Mostly a header is a section's name as it stands (only letters match
      // a name's letters): the section changes here, and the line is done.
      if (const int named = line[0] == '*' ? section_named(line) : -1; named >= 0) {
        section_.enter(line, named, diag_);
        unwanted = section_.unwanted();
        continue;
      }
      if (is_one_word(line)) {
        take_whole(line);
        return true;
      }
    }
    if (!unwanted || !passes_over(line)) break;
  }
  // The line is walked where it lies: in the file's read buffer or the
  // registry's bodies (see keep_line).
  text_ = strings_.substitute(line, substituted_, diag_, second_pass_, &substituted_from_);
  // The values may have brought in a '*' or '#'; if not, none of the line's
  // statements is wanted.
  if (unwanted && text_.data() != line.data() && !holds_header_marks(text_)) return true;
  split_and_clean(text_, cleaned_, statements_);
  return true;
}

bool LineSource::is_one_word(std::string_view line) {
  return next_of_padded<kWordEnds>(line.data(), 0, line.size()) == line.size();
}

void LineSource::take_whole(std::string_view line) {
  const size_t n = line.size();
  text_ = line;
  copy_padded(cleaned_.data(), line.data(), n);
  cleaned_.resize(n);
  make_statement(statements_.items[0], cleaned_.data(), n, line.data(), n, kNoKey);
  statements_.count = 1;
}

// Out of line: it is called for few lines, and kept out of the loop that
// reads every line.
[[gnu::noinline]] bool LineSource::does_directive(TextFile& file, std::string_view line) {
  const size_t n = line.size();
  words_from(line);
  const auto starts_with = [&](std::string_view word) {
    return n >= word.size() && same_bytes(line.data(), word.data(), word.size());
  };
  if (starts_with("#def,")) {
    // A word of its own, as take_whole would make it, naming the body that
    // follows.
    if (!is_one_word(line)) return false;
    definitions_.define_body(file, line.substr(5));
    return true;
  }
  if (starts_with("#string,")) {
    // Without a reference or a split, its one statement is the line as it
    // stands, up to a ';'.
    static constexpr ByteSet kReferenceOrSplit("':");
    if (next_of_padded<kReferenceOrSplit>(line.data(), 0, n) != n) return false;
    definitions_.define_string(line.substr(0, std::min(find_padded<';'>(line), n)));
    return true;
  }
  return false;
}

bool LineSource::passes_over(std::string_view line) const {
  const size_t n = line.size();
  const size_t at = next_of_padded<kMarksAndReference>(line.data(), 0, n);
  if (at == n) return true;
  // Pass 2 wants none of the statements under a header it does not know,
  // but warns of their unknown references all the same.
  return line[at] == '\'' && !second_pass_ && !holds_header_marks(line, at) &&
         strings_.substitution_is_silent(line, at);
}

void LineSource::keep_line() {
  if (text_.data() == substituted_.data()) {
    // The line as read, for the words of what its statements report.
    if (substituted_from_.line.data() != read_copy_.data()) {
      read_copy_.assign(substituted_from_.line);
      substituted_from_.line = read_copy_.view();
    }
    return;
  }
  if (text_.data() == line_.data()) return;
  line_.assign(text_);
  // The statement being handled and those still to come view the copy.
  for (size_t i = next_ > 0 ? next_ - 1 : 0; i < statements_.size(); ++i) {
    std::string_view& raw = statements_.items[i].raw;
    raw = std::string_view(line_.data() + (raw.data() - text_.data()), raw.size());
  }
  text_ = line_.view();
}

std::optional<WordSpan> LineSource::locate(std::string_view word, const SourcePosition& at) const {
  const auto holds = [&](std::string_view text) {
    return !text.empty() && word.data() >= text.data() && word.data() + word.size() <= text.data() + text.size();
  };
  // Before a file's first line, the statements still served are another
  // file's.
  if (word.empty() || at.line == 0) return std::nullopt;
  const bool substituted = text_.data() == substituted_.data();
  const std::string_view read = substituted ? substituted_from_.line : text_;
  size_t first, last;  // the word's first and last byte in text_
  if (next_ > 0 && next_ <= statements_.size() && holds(statements_[next_ - 1].copy)) {
    // A byte of the cleaned statement is one of its raw bytes.
    const Statement& s = statements_[next_ - 1];
    const std::string_view raw = s.raw;
    if (raw.data() < text_.data() || raw.data() + raw.size() > text_.data() + text_.size()) return std::nullopt;
    const std::vector<size_t> kept = kept_bytes(raw);
    if (kept.size() != s.copy.size()) return std::nullopt;
    const size_t from = static_cast<size_t>(word.data() - s.copy.data());
    const size_t at_raw = static_cast<size_t>(raw.data() - text_.data());
    first = at_raw + kept[from];
    last = at_raw + kept[from + word.size() - 1];
  } else if (holds(text_)) {
    first = static_cast<size_t>(word.data() - text_.data());
    last = first + word.size() - 1;
  } else if (holds(substituted_from_.line) || (holds(side_line_) && at.line == side_line_no_)) {
    // A word of the line as read: a reference's name (reported while the
    // line is substituted), a body's.
    const std::string_view line = holds(substituted_from_.line) ? substituted_from_.line : side_line_;
    const size_t begin = static_cast<size_t>(word.data() - line.data());
    return WordSpan{line, begin, begin + word.size()};
  } else {
    return std::nullopt;
  }
  if (!substituted) return WordSpan{read, first, last + 1};
  // The values may have changed since (a #string on the same line).
  if (strings_.generation() != substituted_from_.generation) return std::nullopt;
  const ReferenceSpans spans = strings_.reference_spans(read);
  return WordSpan{read, spans.line_offset(first, false), spans.line_offset(last, true)};
}

bool LineSource::start_replay(std::string_view& line) {
  const std::string_view name = line.substr(find_padded<'%'>(line) + 1);
  const int index = macros_.find(name, diag_, [&] { words_from(line); });
  const MacroBody& body = macros_.body(index);
  if (section_.unwanted() && !body.holds_marks &&
      (body.references.quotes == 0 || (!second_pass_ && strings_.substitution_is_silent(body.references))))
    return false;
  replay_ = Replay{true, index, 0};
  // The call's file is the reader's, the body's names the registry's.
  cursor_.enter_body(body.name, body.source->name, body.source->path, body.source->includes);
  int32_t line_no = 0;
  if (!next_body_line(line, line_no)) {
    // A body with no line replays as nothing.
    line = std::string_view(kNoLine, 0);
  }
  cursor_.to_line(line_no);
  return true;
}

bool LineSource::read_directive_line(TextFile& file, std::string& line, int32_t& line_no) {
  if (replay_.active) {
    std::string_view body_line;
    if (!next_body_line(body_line, line_no)) return false;
    line.assign(body_line);
    return true;
  }
  if (!file.read_physical_line(line)) return false;
  ++line_no;
  return true;
}

}  // namespace zel
