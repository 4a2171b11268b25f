// SPDX-License-Identifier: MIT
// Compiling as one call: what the sink is told and when, faults as data,
// and the in-memory forms.
#include "compile/compile.h"

#include <gtest/gtest.h>

#include "image/image.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

namespace zel {
namespace {

// Each event as a line: a pass as it begins, a finding with its place.
struct Events : CompileSink {
  std::vector<std::string> seen;
  void pass_begins(PassNo pass) override { seen.push_back("pass " + std::to_string(static_cast<int>(pass))); }
  void emit(const Finding& f, const SourcePosition& at) override {
    const std::string code = f.severity == Severity::error ? "E" + std::to_string(static_cast<int>(f.error))
                                                           : std::string(warning_id(f.warning));
    seen.push_back(std::string(at.name) + ":" + std::to_string(at.line) + " " + code);
  }
};

std::string code_of(Error e) { return "E" + std::to_string(static_cast<int>(e)); }

TEST(Compile, TheSinkHearsEachFindingBetweenThePassesAsItComes) {
  Events events;
  const CompileResult r = compile_text("*COLOR\nnosuch=1\n#endif\n*NOSUCH\n", events);
  const std::vector<std::string> expected = {
      "pass 1",  "zel.cfg:3 W-stray-endif", "zel.cfg:4 " + code_of(Error::unknown_section),
      "pass 2",  "zel.cfg:2 " + code_of(Error::unknown_color_item), "zel.cfg:4 " + code_of(Error::unknown_section)};
  EXPECT_EQ(events.seen, expected);
  EXPECT_TRUE(r.error_flag);
  EXPECT_EQ(r.errors, 3);
  EXPECT_EQ(r.warnings, 1);
  EXPECT_FALSE(r.fault);
}

TEST(Compile, AFileThatCannotBeOpenedIsAFaultInTheResult) {
  Events events;
  const CompileResult r = compile_text("#include,gone.cfg\n", events);
  ASSERT_TRUE(r.fault);
  EXPECT_EQ(r.fault->status, ExitStatus::input_failed);
  EXPECT_EQ(r.fault->text, Text::kFileNotFound);
  EXPECT_EQ(r.fault->word, "gone.cfg");
  EXPECT_EQ(r.fault->reason, std::strerror(ENOENT));
  EXPECT_TRUE(r.fault->of_input);
  ASSERT_TRUE(r.fault->where);
  EXPECT_EQ(r.fault->where->line, 1);
  EXPECT_EQ(events.seen, std::vector<std::string>{"pass 1"});  // the stop is told by the caller
}

TEST(Compile, UnsavedBuffersLieOverTheFilesBelow) {
  MemoryFiles disk;
  disk.add("zel.cfg", "#include,keys.cfg\n#include,other.cfg\n");
  disk.add("keys.cfg", "*NOSUCH\n");  // as saved: an error
  disk.add("other.cfg", "*COLOR\n");
  OverlayFiles files(&disk);
  files.add("keys.cfg", "*COLOR\nframe=3\n");  // as edited
  Events events;
  CompileInput input;
  input.files = &files;
  const CompileResult r = compile(input, events);
  EXPECT_FALSE(r.error_flag) << testing::PrintToString(events.seen);
  ASSERT_EQ(r.files_read.size(), 3u);
  EXPECT_EQ(r.files_read[1].path, "keys.cfg");
  EXPECT_EQ(r.files_read[2].path, "other.cfg");

  // Compiled as a text of its own, a configuration includes only what lies
  // below it.
  CompileInput alone;
  EXPECT_TRUE(compile_text("#include,other.cfg\n", events, alone).fault);
  alone.files = &disk;
  EXPECT_FALSE(compile_text("#include,other.cfg\n", events, alone).fault);
}

TEST(Compile, AnObserverSeesEveryPassAndChangesNothing) {
  // Pass 1's section compilers want few sections; with an observer the
  // pass reads them all, and the tables and findings stay the same.
  struct Counting : StatementObserver {
    int statements[2] = {0, 0};
    void statement(PassNo pass, int, const Statement&, const SourcePosition&) override {
      ++statements[pass == PassNo::one ? 0 : 1];
    }
  } counting;
  const std::string config =
      "#string,v=1\n*COLOR\nframe='v':cursor=7\n#def,m\nnormal=2\n#enddef\n%m\n*MACRO\n>a=[f1]%help\nbeep\n"
      "*FOO\nx=1\n*TREEDIR\nC=c\n#endif\n";
  Events plain_events, observed_events;
  const CompileResult plain = compile_text(config, plain_events);
  CompileInput observed_input;
  observed_input.observer = &counting;
  const CompileResult observed = compile_text(config, observed_events, observed_input);
  EXPECT_EQ(observed_events.seen, plain_events.seen);
  const std::array<uint8_t, kHeadSize> head{};
  EXPECT_EQ(serialize_image(head, *observed.tables), serialize_image(head, *plain.tables));
  // Both passes hand over the same statements, but for those under *FOO.
  EXPECT_EQ(counting.statements[0], 6);
  EXPECT_EQ(counting.statements[1], 6);
}

}  // namespace
}  // namespace zel

#include "compile/suggestion.h"

namespace zel {
namespace {

TEST(Suggestion, TheNearestNameOfEachTableLetterCaseAside) {
  const struct {
    Error error;
    const char* word;
    const char* meant;  // "" for none
  } cases[] = {
      {Error::unknown_key, "entr", "enter"},    {Error::unknown_key, "ENTR", "enter"},
      {Error::unknown_key, "^[hme]", "^[home]"},  {Error::unknown_command, "Adtmp", "addtmp"},
      {Error::unknown_command, "jmup", "jump"}, {Error::unknown_command, "qqqq", ""},
      {Error::unknown_section, "*MACR", "*MACRO"}, {Error::unknown_color_item, "fram", "frame"},
      {Error::unknown_other_item, "wdps", "wdsp"}, {Error::undefined_label, "veiw", "view"},
      {Error::duplicate_key, "entr", ""},  // not a misspelling
  };
  const DefinedNames defined = [](Error) { return std::vector<std::string>{"view", "done"}; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(suggestion_for(c.error, c.word, defined).value_or(""), c.meant);
  }
  EXPECT_EQ(suggestion_for(Error::undefined_label, "veiw", nullptr), std::nullopt);
}

}  // namespace
}  // namespace zel
