// SPDX-License-Identifier: MIT
// Next statement: serves the statements of a line one by one, the line
// being the next of a macro body being replayed or the next physical line of
// the file, with its string references substituted, split into statements
// and each cleaned.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/diagnostics.h"
#include "reader/current_section.h"
#include "reader/cursor.h"
#include "reader/definitions.h"
#include "reader/header_names.h"
#include "reader/lexical.h"
#include "reader/macros.h"
#include "reader/statement.h"
#include "reader/string_vars.h"
#include "reader/text_file.h"

namespace zel {

class LineSource : public WordLocator {
 public:
  LineSource(Diagnostics& diag, Cursor& cursor, CurrentSection& section, const MacroRegistry& macros,
             const StringRegistry& strings, Definitions& definitions)
      : diag_(diag), cursor_(cursor), section_(section), macros_(macros), strings_(strings),
        definitions_(definitions) {
    cursor_.locate_words_with(this);
  }
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;

  // A word of the statement being handled, of the line's substitution or
  // of the line itself, in the line as read; a word that came from a
  // #string value is the reference's span.
  [[gnu::cold]] std::optional<WordSpan> locate(std::string_view word, const SourcePosition& at) const override;

  // The next statement that does not clean to nothing, valid with its views
  // until the next line is read; null at the end of the file. Keeps
  // the source position up to date. A line that is a section's name as it
  // stands changes the section and is passed over; so, where no handler
  // wants the section's statements, are lines that can hold neither a header
  // nor a directive (see passes_over): they would do nothing.
  // The statements of a line that are still to come are served first, also
  // to the next file when a statement includes it.
  const Statement* next_statement(TextFile& file);

  // The next line for a directive that reads lines by itself (the #if and
  // #else skips): the next body line while a replay runs (false when the body
  // is done), else the next physical line of the file. `line_no` becomes the
  // line's number; the source position does not change.
  bool read_directive_line(TextFile& file, std::string& line, int32_t& line_no);

  // Copies the line whose statements are being served where the reading
  // of the file cannot overwrite it: their texts as written view it, and a
  // directive that reads lines of the file may refill the buffer it lies in.
  void keep_line();

  bool replaying() const { return replay_.active; }

  // Pass 2 warns of references to no #string, which pass 1 cannot know
  // for sure.
  void start_pass(PassNo pass) { second_pass_ = pass == PassNo::two; }

  // The replay state, kept aside while an #include in a body reads its
  // file; the cursor knows the call it goes back to.
  struct Replay {
    bool active = false;
    int index = 0;
    size_t next = 0;
  };
  Replay suspend_replay() { return std::exchange(replay_, Replay{}); }
  void resume_replay(Replay r) { replay_ = std::move(r); }

 private:
  // Reads the next line and makes its statements; false at the end of the
  // file.
  bool next_line(TextFile& file);

  // A line whose words are reported before its statements are made (a
  // directive done where it stands, a call of a body), at the current line.
  void words_from(std::string_view line) {
    side_line_ = line;
    side_line_no_ = cursor_.line();
  }

  // A line of one word, which is its own substitution and its own cleaned
  // text: a section header or directive, as the line starts with '*' or '#'.
  static bool is_one_word(std::string_view line);
  // Makes the one-word line its one statement.
  void take_whole(std::string_view line);

  // A line that can hold neither a section header nor a directive, and
  // whose substitution would report nothing: where no handler wants a
  // statement, it is not walked.
  bool passes_over(std::string_view line) const;

  // A line of the file that starts with '#' and is a directive whose
  // statement would be the line as it stands, given to the reader before
  // its walk: a #def of one word, and a #string without a reference or a
  // ':' (no statement follows it).
  bool does_directive(TextFile& file, std::string_view line);

  // Starts the replay of the body a call line names, `line` becoming its
  // first line; false when the body is inert and only headers and
  // directives matter: the call is then passed over.
  bool start_replay(std::string_view& line);

  // The next line of the body being replayed, its position set; false once
  // the body is done.
  bool next_body_line(std::string_view& line, int32_t& line_no);

  Diagnostics& diag_;
  Cursor& cursor_;
  CurrentSection& section_;
  const MacroRegistry& macros_;
  const StringRegistry& strings_;
  Definitions& definitions_;
  // The line's statements as written lie in `text_`: the line where it was
  // read, its substitution, or the copy keep_line made. They are cleaned
  // into `cleaned_`.
  PaddedLine line_, substituted_, cleaned_;
  std::string_view text_;
  LineStatements statements_;
  size_t next_ = 0;  // the next of them to serve
  // What a substituted line was as read (or its copy, where keep_line made
  // one); a line of words_from.
  StringRegistry::Substituted substituted_from_;
  PaddedLine read_copy_;
  std::string_view side_line_;
  int32_t side_line_no_ = 0;
  Replay replay_;
  bool second_pass_ = false;
};

}  // namespace zel
