// SPDX-License-Identifier: MIT
// libFuzzer harness for zeldump: arbitrary bytes behind a valid head and
// banner are decoded as a custom data image; whatever decodes is listed and
// recovered as a configuration. Nothing may be read outside the bytes.
#include <cstdint>
#include <string>

#include "base/console.h"
#include "dump/config_writer.h"
#include "dump/listing.h"
#include "dump/self_check.h"
#include "image/image.h"
#include "image/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string file(zel::kHeadSize, '\0');
  file.replace(zel::kVersionMarkOffset, zel::kVersionMark.size(), zel::kVersionMark);
  file.append(zel::kBanner);
  file.append(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto image = zel::decode_image(file, error);
  if (!image) return 0;
  zel::StringConsole out;
  zel::print_listing(*image, out);
  zel::recover_config(*image, file);
  return 0;
}
