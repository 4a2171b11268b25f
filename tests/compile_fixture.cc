// SPDX-License-Identifier: MIT
#include "compile_fixture.h"

#include <gtest/gtest.h>

#include "base/console.h"
#include "base/messages.h"
#include "compile/compile.h"
#include "driver/run.h"
#include "dump/config_writer.h"
#include "dump/self_check.h"
#include "image/words.h"
#include "test_support.h"

namespace zel::test {

// Runs the compiler in memory and gathers status, console text and image bytes for the tests. The
// compile overloads lead into compile_as, which loads the files, sends diagnostics through a chain
// of sinks and serializes the tables. On success, where asked, check_round_trip recovers a
// configuration from the image and compiles it again with that check switched off. findings_of
// takes a path of its own: RecordingSink keeps findings as strings, and a fault is thrown instead
// of becoming a status.
std::vector<std::string> Result::diagnostics() const { return diagnostics_of(output); }

uint16_t Result::word(Block b, uint32_t i) const {
  auto bytes = view().block(b);
  // (i + 1) * 2 is where element i ends, in bytes: a 6-byte block holds elements 0 to 2, while i =
  // 3 needs 8 bytes and gives 0, as an absent block does.
  if (!bytes || (i + 1) * 2 > bytes->size()) return 0;
  return get_word(bytes->data() + i * 2);
}

std::string Result::block(Block b) const {
  auto bytes = view().block(b);
  return bytes ? std::string(*bytes) : std::string();
}

std::string Result::compiled_block(Block b) const {
  auto bytes = ImageView(compiled).block(b);
  return bytes ? std::string(*bytes) : std::string();
}

namespace {

void check_round_trip(const std::map<std::string, std::string>& files, const std::string& image);

Result compile_as(const std::map<std::string, std::string>& files, InputCharset charset, bool round_trip) {
  MemoryFiles memory;
  for (const auto& [name, contents] : files) memory.add(name, contents);
  StringConsole out, err;
  ClassicSink classic(out, nullptr);
  ForwardSink sink(classic, [&](PassNo pass) { print_pass_line(pass, out); });
  CompileInput input;
  input.files = &memory;
  input.charset = charset;
  const CompileResult compiled = compile(input, sink);
  Result r;
  if (compiled.fault)
    r.status = static_cast<int>(report_fault(*compiled.fault, {out, err, err}));
  else
    r.status = static_cast<int>(compiled.error_flag ? ExitStatus::diagnostics : ExitStatus::ok);
  r.output = out.text();
  const std::string head = standin_head();
  std::array<uint8_t, kHeadSize> bytes;
  // The copy goes by the length of head, so standin_head must not give more than kHeadSize bytes.
  std::copy(head.begin(), head.end(), bytes.begin());
  r.compiled = serialize_image(bytes, *compiled.tables);
  r.image = r.status == 0 ? r.compiled : head;
  if (r.status == 0 && round_trip) check_round_trip(files, r.image);
  return r;
}

void check_round_trip(const std::map<std::string, std::string>& files, const std::string& image) {
  // Used for the failure texts alone. The map is sorted by name, so with an include this is
  // inc.cfg, not zel.cfg.
  const std::string config = files.begin()->second.substr(0, 2000);
  std::string error;
  auto decoded = decode_image(image, error);
  // ASSERT_TRUE returns from this void function, so the dereferences below need no test of their
  // own; compile_as still hands its Result to the caller.
  ASSERT_TRUE(decoded) << error;
  RecoveredConfig recovered = recover_config(*decoded, image);
  std::string problems;
  for (const std::string& p : recovered.problems) problems += p + "\n";
  EXPECT_TRUE(recovered.problems.empty()) << "configuration:\n" << config << "\nproblems:\n" << problems;
  // The false ends the recursion: the second compile is compared here and not taken apart again.
  Result again = compile_as({{"zel.cfg", recovered.text}}, InputCharset::sjis, false);
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(again.image == image) << "configuration:\n" << config;
  if (!lines_not_surviving_utf8(recovered.text).empty()) return;
  Result utf8 = compile_as({{"zel.cfg", utf8_of(recovered.text)}}, InputCharset::utf8, false);
  EXPECT_EQ(utf8.status, 0) << utf8.output;
  EXPECT_TRUE(utf8.image == image) << "configuration:\n" << config;
}

}  // namespace

Result compile(const std::map<std::string, std::string>& files) {
  return compile_as(files, InputCharset::sjis, true);
}

Result compile_utf8(const std::string& config) {
  return compile_as({{"zel.cfg", config}}, InputCharset::utf8, false);
}

Result compile(const std::string& config) {
  return compile(std::map<std::string, std::string>{{"zel.cfg", config}});
}

namespace {

class RecordingSink : public CompileSink {
 public:
  explicit RecordingSink(Findings& f) : f_(f) {}
  void emit(const Finding& f, const SourcePosition& at) override {
    const bool error = f.severity == Severity::error;
    const std::string code(error ? error_name(f.error) : warning_id(f.warning));
    // An error in row 2 of keys.cfg gives "keys.cfg:2:unknown_key:enterr"; a warning has its id in
    // the third place.
    const std::string line = std::string(at.name) + ":" + std::to_string(at.line) + ":" + code + ":" + std::string(f.word);
    (error ? f_.errors : f_.warnings).push_back(line);
    f_.all.push_back(line);
  }

 private:
  Findings& f_;
};

}  // namespace

Findings findings_of(const std::map<std::string, std::string>& files, const WarningSettings& settings,
                     InputCharset charset) {
  MemoryFiles memory;
  for (const auto& [name, contents] : files) memory.add(name, contents);
  Findings f;
  RecordingSink sink(f);
  CompileInput input;
  input.files = &memory;
  input.charset = charset;
  input.warnings = settings;
  const CompileResult compiled = compile(input, sink);
  // Thrown before the tables are read, so a returned Findings comes from a run without a fault.
  if (compiled.fault) throw *compiled.fault;
  std::array<uint8_t, kHeadSize> head{};
  f.image = serialize_image(head, *compiled.tables);
  return f;
}

}  // namespace zel::test
