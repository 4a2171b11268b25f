// SPDX-License-Identifier: MIT
#include "reader/reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <utility>

#include "reader/input_fault.h"
#include "reader/lexical.h"

namespace zel {

void Reader::run_pass(PassNo pass, const std::string& file_name) {
  pass_ = pass;
  bytes_read_ = 0;
  // Which sections the sink wants none of in this pass, asked once.
  static_assert(kNoSection + 1 == 0);
  CurrentSection::Unwanted unwanted{};
  unwanted[0] = true;
  for (int section = 0; section < kSectionCount; ++section) unwanted[section + 1] = sink_.ignores(pass, section);
  section_.start_pass(unwanted);
  open_ifs_.clear();
  source_.start_pass(pass);
  definitions_.start_pass(pass);
  run_file(file_name, 1);
}

void Reader::run_file(const std::string& name, int depth) {
  // The file's own position, path and #if lines (those it opens lie beyond
  // the includer's), and the includer's again once it is read (or left by a
  // stop).
  const Cursor::FileScope scope = cursor_.enter_file(name, depth);
  struct Restore {
    Reader& r;
    const std::string* saved_path;
    size_t saved_if_base;
    ~Restore() {
      r.path_ = saved_path;
      r.if_base_ = saved_if_base;
    }
  } restore{*this, path_, std::exchange(if_base_, open_ifs_.size())};

  TextFile file = open_file(name, depth, scope.includer());
  read_statements(file, depth);
  if (pass_ == PassNo::one) report_what_reading_dropped(file);
  open_ifs_.resize(if_base_);
  // What was read of the file is not the file: the run stops.
  if (const int read_error = file.error()) stop_reading(name, read_error, file.failure());
}

TextFile Reader::open_file(const std::string& name, int depth, const SourcePosition& includer) {
  OpenedFile opened = files_.open(name, depth == 1 ? nullptr : path_);
  if (!opened.bytes) {
    if (opened.error == ENOMEM) throw std::bad_alloc();
    stop_opening(pass_, name, opened.error, opened.matches, depth > 1 ? &includer : nullptr);
  }
  // How the file was found is said in pass 1, at the line that names it
  // (or, for the configuration, at the file itself).
  if (pass_ == PassNo::one && (opened.as_dos || !opened.shadowed.empty())) {
    diag_.read_position_from(depth > 1 ? includer : cursor_.position());
    if (opened.as_dos) diag_.warn(Warning::dos_name, opened.path);
    if (!opened.shadowed.empty()) diag_.warn(Warning::include_shadowed, opened.path + ", not " + opened.shadowed);
    diag_.read_position_from(cursor_.position());
  }
  InputCharset charset = charset_;
  if (charset == InputCharset::automatic) {
    // Read whole first: the charset follows from all of its bytes.
    auto kept = std::make_unique<KeptBytes>(*opened.bytes);
    charset = charset_of_bytes(kept->bytes());
    opened.bytes = std::move(kept);
  }
  // A path read before is kept once; a deque's growth at its end moves
  // none of those the positions view.
  const auto known = std::find_if(files_read_.begin(), files_read_.end(),
                                  [&](const FileRead& f) { return f.path == opened.path; });
  if (known != files_read_.end()) {
    path_ = &known->path;
  } else {
    files_read_.push_back({opened.path, opened.dev, opened.ino, charset});
    path_ = &files_read_.back().path;
  }
  cursor_.opened_as(*path_);
  bytes_read_ += kOpenCost;
  // What the reading drops is told in pass 1 only.
  return TextFile(std::move(opened.bytes), bytes_read_, charset, pass_ == PassNo::one);
}

void Reader::read_statements(TextFile& file, int depth) {
  while (const Statement* next = source_.next_statement(file)) {
    const Statement& s = *next;
    // A statement is never empty; its key is, where it starts with '='.
    const char first = s.copy[0];
    if (first == '*') {
      section_.enter(s.key, diag_);
    } else if (first == '#') {
      directive(file, s, depth);
    } else if (!section_.unwanted()) {
      // Where no handler wants the statement, only a header or a directive
      // matters.
      if (first != '=')
        sink_.handle(pass_, section_.index(), s);
      else if (pass_ == PassNo::two)
        diag_.warn(Warning::ignored_line);  // "= x": a value with no key, in a section that would handle it
    }
  }
}

void Reader::directive(TextFile& file, const Statement& s, int depth) {
  source_.keep_line();  // #def, #if and #else read lines of the file
  const std::string_view copy = s.copy;
  size_t comma = find_padded<','>(copy);
  std::string_view word = copy.substr(0, comma);
  std::optional<std::string_view> argument;
  if (comma != std::string_view::npos) argument = copy.substr(comma + 1);

  const int d = directive_named(word);
  if (d < 0) return diag_.report(Error::bad_directive, word);
  switch (static_cast<Directive>(d)) {
    case Directive::include:
      return include_file(file.charset(), argument, depth);
    case Directive::def:
      // A body line cannot start a body of its own.
      if (source_.replaying()) return diag_.report(Error::bad_directive);
      return definitions_.define_body(file, argument);
    case Directive::string:
      return definitions_.define_string(s.raw);
    case Directive::if_:
      return if_directive(file, argument, cursor_.line());
    case Directive::else_:
      return else_directive(file, cursor_.line());
    case Directive::endif:
      if (open_ifs_.size() > if_base_)
        open_ifs_.pop_back();
      else if (pass_ == PassNo::one)
        diag_.warn(Warning::stray_endif);
      return;
  }
}

void Reader::if_directive(TextFile& file, std::optional<std::string_view> argument, int32_t line) {
  const size_t comma = argument ? argument->find(',') : std::string_view::npos;
  if (comma == std::string_view::npos) {
    // Malformed: the lines behind it are handled as if the texts were equal.
    diag_.report(Error::bad_if);
    open_ifs_.push_back(line);
    return;
  }
  if (argument->substr(0, comma) == argument->substr(comma + 1)) {
    open_ifs_.push_back(line);
    return;
  }
  const SkipEnd end = skip_lines(file, line, false);
  if (end == SkipEnd::else_)
    open_ifs_.push_back(line);
  else if (end == SkipEnd::end_of_input && pass_ == PassNo::one)
    warn_at(line, Warning::unclosed_if);
}

void Reader::else_directive(TextFile& file, int32_t line) {
  const bool open = open_ifs_.size() > if_base_;
  const SkipEnd end = skip_lines(file, line, true);
  if (!open) {
    if (pass_ == PassNo::one) warn_at(line, Warning::stray_else);
  } else if (end == SkipEnd::endif) {
    open_ifs_.pop_back();
  }  // else the #if stays open to the end of the file, and is warned of there
}

void Reader::warn_at(int32_t line, Warning warning) {
  cursor_.at_line(line, [&] { diag_.warn(warning); });
}

void Reader::report_what_reading_dropped(const TextFile& file) {
  for (int32_t line : file.unconverted_lines())
    cursor_.at_line(line, [&] { diag_.report(Error::unconvertible_line); });
  if (file.looks_utf8()) warn_at(1, Warning::utf8_input);
  if (file.looks_sjis_line()) warn_at(file.looks_sjis_line(), Warning::sjis_input);
  for (int32_t line : file.cut_lines()) warn_at(line, Warning::line_cut);
  if (file.zero_byte_line()) warn_at(file.zero_byte_line(), Warning::binary_input);
  if (file.unterminated()) warn_at(file.lines() + 1, Warning::no_final_newline);
  for (size_t i = if_base_; i < open_ifs_.size(); ++i) warn_at(open_ifs_[i], Warning::unclosed_if);
}

void Reader::include_file(InputCharset from, std::optional<std::string_view> name, int depth) {
  if (!name) return diag_.report(Error::bad_directive);
  if (depth >= kIncludeDepth) return diag_.report(Error::includes_too_deep);
  if (bytes_read_ >= read_budget_) return diag_.report(Error::too_many_includes);
  // The included file is read whole, also from inside a macro body; the
  // replay goes on behind it.
  LineSource::Replay replay = source_.suspend_replay();
  run_file(from == InputCharset::utf8 ? utf8_of(*name) : std::string(*name), depth + 1);
  source_.resume_replay(std::move(replay));
}

Reader::SkipEnd Reader::skip_lines(TextFile& file, int32_t line, bool after_else) {
  int depth = 0;
  SkipEnd end = SkipEnd::end_of_input;
  while (source_.read_directive_line(file, skip_line_, line)) {
    clean_statement(skip_line_);
    std::string_view word = std::string_view(skip_line_).substr(0, skip_line_.find(','));
    if (word == "#if") {
      ++depth;
    } else if (word == "#endif") {
      if (depth == 0) {
        end = SkipEnd::endif;
        break;
      }
      --depth;
    } else if (word == "#else" && depth == 0) {
      if (!after_else) {
        end = SkipEnd::else_;
        break;
      }
      diag_.report(Error::misplaced_else);
    }
  }
  cursor_.to_line(line);
  return end;
}

}  // namespace zel
