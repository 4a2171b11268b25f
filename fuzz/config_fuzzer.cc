// SPDX-License-Identifier: MIT
// libFuzzer harness: compiles arbitrary bytes as a configuration, through the
// real reader, every section compiler and the image writer; every image
// written must come back through zeldump --config (and through UTF-8 where
// every line survives it), which --diff then calls equal. The input is cut
// at its first "\n%%%%\n": the part in front is zel.cfg, the part behind it
// inc.cfg, which the configuration may #include (and which may include
// zel.cfg in turn).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/charset.h"
#include "base/console.h"
#include "compile/compile.h"
#include "dump/config_writer.h"
#include "dump/diff.h"
#include "dump/self_check.h"
#include "base/exit_status.h"
#include "driver/run.h"
#include "image/image.h"
#include "image/layout.h"
#include "reader/text_file.h"

namespace {

// Nothing here needs to survive a crash of the machine.
class NoSyncIo : public zel::FileIo {
 public:
  int sync(int) override { return 0; }
};

const std::string& target_dir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/zelcust-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    return std::string(tmpl);
  }();
  return dir;
}

void write_standin(const std::string& path) {
  std::string head(zel::kHeadSize, '\0');
  head.replace(zel::kVersionMarkOffset, zel::kVersionMark.size(), zel::kVersionMark);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(head.data(), 1, head.size(), f);
  std::fclose(f);
}

// The image that a configuration's text compiles into behind `head`;
// aborts where it does not compile cleanly.
std::string compiled_again(const std::string& text, zel::InputCharset charset, const zel::DecodedImage& like) {
  zel::DiscardSink discard;
  zel::ForwardSink sink(discard);
  zel::CompileInput how;
  how.charset = charset;
  const zel::CompileResult r = zel::compile_text(text, sink, how);
  if (r.error_flag || r.fault) std::abort();
  return zel::serialize_image(like.head, *r.tables);
}

// zeldump's round trip of a written image.
void check_round_trip(const std::string& image) {
  std::string error;
  const auto decoded = zel::decode_image(image, error);
  if (!decoded) std::abort();
  const zel::RecoveredConfig recovered = zel::recover_config(*decoded, image);
  if (!recovered.problems.empty()) std::abort();
  const std::string again = compiled_again(recovered.text, zel::InputCharset::sjis, *decoded);
  if (again != image) std::abort();
  const auto back = zel::decode_image(again, error);
  if (!back || !zel::diff_images(*decoded, *back).empty()) std::abort();
  if (zel::lines_not_surviving_utf8(recovered.text).empty() &&
      compiled_again(zel::utf8_of(recovered.text), zel::InputCharset::utf8, *decoded) != image)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kCut = "\n%%%%\n";
  size_t cut = input.find(kCut);
  zel::MemoryFiles files;
  files.add("zel.cfg", std::string(input.substr(0, cut)));
  if (cut != std::string_view::npos) files.add("inc.cfg", std::string(input.substr(cut + kCut.size())));

  const std::string target = target_dir() + "/zel.com";
  write_standin(target);
  zel::StringConsole out, err;
  NoSyncIo io;
  // Files that include each other fan out until the pass has read this much.
  // Each line read again may report an error once for every earlier
  // definition it repeats, so a file that includes itself does work that
  // grows fast with the budget: 64 KB took some inputs past the timeout.
  zel::Platform platform{out, files, io, err, 8 * 1024};
  int status = zel::run({"-k", "zel.cfg", target}, platform);
  // Every end of a run is one of the fixed statuses.
  if (!zel::is_exit_status(status)) std::abort();
  if (status == 0) {
    // A written image is whole: its length follows from its size words.
    FILE* f = std::fopen(target.c_str(), "rb");
    std::string image;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) image.append(buf, n);
    std::fclose(f);
    auto sizes = zel::ImageView(image).sizes();
    if (!sizes || zel::image_file_size(*sizes) != image.size()) std::abort();
    check_round_trip(image);
  }
  return 0;
}
