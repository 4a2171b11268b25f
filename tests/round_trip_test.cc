// SPDX-License-Identifier: MIT
// The round trip of zeldump over generated configurations: every image that
// zelcust writes is listed with status 0, and --config gives a
// configuration that compiles onto the same head into the same bytes, which
// --diff calls equal; through UTF-8 too wherever every line survives it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/charset.h"
#include "compile/compile.h"
#include "config_generator.h"
#include "dump/config_writer.h"
#include "dump/diff.h"
#include "dump/self_check.h"
#include "image/image.h"
#include "test_support.h"

namespace zel {
namespace {

// The image of files compiled behind the stand-in head; none where the
// compile has errors or stops.
std::optional<std::string> image_of(const std::map<std::string, std::string>& files, InputCharset charset) {
  MemoryFiles memory;
  for (const auto& [name, contents] : files) memory.add(name, contents);
  DiscardSink discard;
  ForwardSink sink(discard);
  CompileInput input;
  input.files = &memory;
  input.charset = charset;
  const CompileResult compiled = compile(input, sink);
  if (compiled.error_flag || compiled.fault) return std::nullopt;
  const std::string head = test::standin_head();
  std::array<uint8_t, kHeadSize> bytes;
  std::copy(head.begin(), head.end(), bytes.begin());
  return serialize_image(bytes, *compiled.tables);
}

// What of the round trip fails for an image: empty where nothing does.
// `with_strings` counts the configurations that needed #string definitions
// to fit their lines.
std::string round_trip_failure(const std::string& image, int& with_strings) {
  std::string error;
  const auto decoded = decode_image(image, error);
  if (!decoded) return "not decoded: " + error;
  const RecoveredConfig recovered = recover_config(*decoded, image);
  if (recovered.text.find("\n#string,s1=") != std::string::npos) ++with_strings;
  std::string failure;
  for (const std::string& p : recovered.problems) failure += "problem: " + p + "\n";
  const std::optional<std::string> again = image_of({{"zel.cfg", recovered.text}}, InputCharset::sjis);
  if (!again) return failure + "--config does not compile\n" + recovered.text;
  if (*again != image) failure += "--config gives other bytes\n";
  if (const auto b = decode_image(*again, error)) {
    for (const std::string& line : diff_images(*decoded, *b)) failure += "--diff says they differ: " + line + "\n";
  }
  if (lines_not_surviving_utf8(recovered.text).empty()) {
    const std::optional<std::string> utf8 = image_of({{"zel.cfg", utf8_of(recovered.text)}}, InputCharset::utf8);
    if (utf8 != image) failure += "through UTF-8 it gives other bytes\n";
  }
  return failure.empty() ? failure : failure + recovered.text;
}

TEST(RoundTrip, EveryGeneratedImageComesBack) {
  constexpr uint32_t kCases = 5000;
  int compiled = 0, failed = 0, with_strings = 0;
  std::map<std::string, int> cases_of, failures_of;  // by class
  std::map<std::string, int> kinds;  // by the first line of the failure
  std::string first_failures;
  for (uint32_t seed = 1; seed <= kCases; ++seed) {
    const test::GeneratedConfig g = test::generate_config(seed);
    const std::optional<std::string> image = image_of(g.files, InputCharset::sjis);
    if (!image) continue;
    ++compiled;
    for (const std::string& c : g.classes) ++cases_of[c];
    const std::string failure = round_trip_failure(*image, with_strings);
    if (failure.empty()) continue;
    ++failed;
    ++kinds[failure.substr(0, failure.find('\n'))];
    for (const std::string& c : g.classes) ++failures_of[c];
    if (failed <= 3) first_failures += "seed " + std::to_string(seed) + ":\n" + g.files.at("zel.cfg") + "\n=> " + failure + "\n";
  }
  std::string table;
  for (const auto& [k, n] : kinds) table += "  " + std::to_string(n) + " " + k + "\n";
  for (const auto& [c, n] : cases_of) table += c + ": " + std::to_string(failures_of[c]) + " of " + std::to_string(n) + "\n";
  // Enough of the cases compile to meet every class many times.
  EXPECT_GE(compiled, static_cast<int>(kCases / 2));
  for (const auto& [c, n] : cases_of) EXPECT_GE(n, 100) << c;
  EXPECT_EQ(failed, 0) << compiled << " compiled\n" << table << first_failures;
  // Texts that no line can spell are among them.
  EXPECT_GE(with_strings, 100);
  std::printf("%d of %u generated configurations compiled, %d failed the round trip, %d needed #string\n%s", compiled,
              kCases, failed, with_strings, table.c_str());
}

}  // namespace
}  // namespace zel
