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
#include "reader/header_names.h"
#include "reader/lexical.h"
#include "reader/macros.h"
#include "reader/statement.h"
#include "reader/string_vars.h"
#include "reader/text_file.h"

namespace zel {

class LineSource {
 public:
  // By section + 1 (kNoSection is -1): whether no handler wants the
  // section's statements in this pass.
  using UnwantedSections = std::array<bool, kSectionCount + 1>;

  // `section` is the reader's current section, which a line that is a
  // section's name alone sets here; `unwanted` the reader's table for the
  // pass.
  LineSource(Diagnostics& diag, SourcePosition& position, MacroRegistry& macros,
             StringRegistry& strings, int& section, const UnwantedSections& unwanted)
      : diag_(diag), position_(position), macros_(macros), strings_(strings), section_(section),
        unwanted_(unwanted) {}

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
  // for sure; the directive lines done before their walk (see
  // does_directive) do in each pass what that pass's statement would.
  void start_pass(PassNo pass) { second_pass_ = pass == PassNo::two; }

  // The replay state, kept aside while an #include in a body reads its file.
  struct Replay {
    bool active = false;
    int index = 0;
    size_t next = 0;
    // Where the call stood: what the replay changes of the position (the
    // file's includes stay as they are), put back at the body's end.
    struct Place {
      std::string_view name;
      int32_t line = 0;
      std::optional<SourceSiteView> call;
      std::string_view body;
      static Place of(const SourcePosition& p) { return {p.name, p.line, p.call, p.body}; }
      void put_back(SourcePosition& p) const {
        p.name = name;
        p.line = line;
        p.call = call;
        p.body = body;
      }
    } call_site;
  };
  Replay suspend_replay() { return std::exchange(replay_, Replay{}); }
  void resume_replay(Replay r) { replay_ = std::move(r); }

 private:
  // Reads the next line and makes its statements; false at the end of the
  // file.
  bool next_line(TextFile& file);

  // A section header or directive of one word, which is its own
  // substitution and its own cleaned text, made the line's one statement;
  // false for any other line. The line starts with '*' or '#'.
  bool take_whole(std::string_view line);

  // A line that can hold neither a section header nor a directive, and
  // whose substitution would report nothing: where no handler wants a
  // statement, it is not walked.
  bool passes_over(std::string_view line) const;

  // A line of the file that starts with '#' and is a directive done here,
  // before its walk, as its statement would do no more: a #def of one word,
  // whose body pass 1 stores and pass 2 steps over, and a #string without a
  // reference or a ':', which pass 1 defines and pass 2 passes over (no
  // statement follows it).
  bool does_directive(TextFile& file, std::string_view line);

  // Starts the replay of the body a call line names, `line` becoming its
  // first line; false when the body is inert and only headers and
  // directives matter: the call is then passed over.
  bool start_replay(std::string_view& line, bool headers_and_directives_only);

  // The next line of the body being replayed, its position set; false once
  // the body is done.
  bool next_body_line(std::string_view& line, int32_t& line_no);

  Diagnostics& diag_;
  SourcePosition& position_;
  // Pass 1 stores here the bodies and strings of the directive lines it
  // does before their walk (see does_directive).
  MacroRegistry& macros_;
  StringRegistry& strings_;
  // The line's statements as written lie in `text_`: the line where it was
  // read, its substitution, or the copy keep_line made. They are cleaned
  // into `cleaned_`.
  PaddedLine line_, substituted_, cleaned_;
  std::string_view text_;
  LineStatements statements_;
  size_t next_ = 0;  // the next of them to serve
  int& section_;
  const UnwantedSections& unwanted_;
  Replay replay_;
  bool second_pass_ = false;
};

}  // namespace zel
