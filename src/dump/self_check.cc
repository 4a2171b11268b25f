// SPDX-License-Identifier: MIT
#include "dump/self_check.h"

#include "compile/compile.h"
#include "image/image.h"

namespace zel {

namespace {

// The blocks in which two images differ.
std::vector<std::string> differing_blocks(std::string_view a, std::string_view b) {
  std::vector<std::string> out;
  ImageView va(a), vb(b);
  // Names come out in layout order, one for each differing block.
  for (const BlockSpec& s : kLayout)
    if (va.block(s.id) != vb.block(s.id)) out.emplace_back(s.name);
  return out;
}

}  // namespace

RecoveredConfig recover_config(const DecodedImage& image, std::string_view file) {
  // The result may already hold the writer's own problems; those found below are added behind
  // them.
  RecoveredConfig result = write_config(image);
  // Its diagnostics, and a fault's, only count.
  DiscardSink discard;
  ForwardSink sink(discard);
  const CompileResult compiled = compile_text(result.text, sink);
  // Stopping here keeps the tables of a failed compilation from being serialized and compared.
  if (compiled.error_flag || compiled.fault) {
    result.problems.push_back("the configuration does not compile cleanly");
    return result;
  }
  // The head is taken from the image, so the comparison bears on what the configuration produced.
  const std::string again = serialize_image(image.head, *compiled.tables);
  for (const std::string& block : differing_blocks(file, again))
    result.problems.push_back(block + ": the recovered configuration gives other bytes");
  return result;
}

}  // namespace zel
