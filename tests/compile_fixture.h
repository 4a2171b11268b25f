// SPDX-License-Identifier: MIT
// The in-memory compile fixture of the section tests: configuration files
// in; the status, the console lines and the image bytes out, with the image
// blocks by name.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/layout.h"
#include "base/diagnostics.h"
#include "reader/text_file.h"

namespace zel::test {

struct Result {
  int status = 0;
  std::string output;  // the console bytes from "[ Path 1 ]" on
  std::string image;   // the target file after the run
  std::string compiled;  // the image of the tables, also where faults keep it from being written
  // "source:line:name" for every diagnostic line, in order (see
  // diagnostics_of).
  std::vector<std::string> diagnostics() const;
  ImageView view() const { return ImageView(image); }
  // Element i of a word block (0 when outside).
  uint16_t word(Block b, uint32_t i = 0) const;
  std::string block(Block b) const;
  // A block of `compiled`.
  std::string compiled_block(Block b) const;
};

// Compiles `files` (the configuration is "zel.cfg") in memory, both passes
// as zelcust runs them, and writes the image as it would behind the
// stand-in head; a run with faults leaves the head alone. An image written
// must come back, byte for byte, from the configuration that zeldump
// --config writes for it (and through UTF-8, wherever every line survives
// it): the test that compiled it fails where it does not.
Result compile(const std::map<std::string, std::string>& files);
// The same for a configuration file in UTF-8, read with --input-charset=utf-8.
Result compile_utf8(const std::string& config);
// The same with one configuration file named zel.cfg.
Result compile(const std::string& config);

// Every diagnostic and warning of an in-memory compile, each as
// "file:line:name:word" (the name an error's, "unknown_key", or a warning's
// id, "W-line-cut"), in order, and the image
// of the tables.
struct Findings {
  std::vector<std::string> errors, warnings, all;
  std::string image;
};
Findings findings_of(const std::map<std::string, std::string>& files, const WarningSettings& settings = {},
                     InputCharset charset = InputCharset::sjis);

}  // namespace zel::test
