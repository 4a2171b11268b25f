// zeldump: shows, checks and recovers the custom data image of ZEL's
// program file.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/console.h"
#include "dump/config_writer.h"
#include "dump/decode.h"
#include "dump/listing.h"

namespace {

constexpr const char* kUsage =
    "Usage: zeldump [--config] FILE\n"
    "  FILE        ZEL's program file with a custom data image\n"
    "  --config    write a configuration that compiles back into the same image\n";

int dump(const std::vector<std::string>& args, zel::Console& out) {
  bool config = false;
  std::string path;
  for (const std::string& a : args) {
    if (a == "--config")
      config = true;
    else if (a == "-h" || a == "--help" || !path.empty() || (a.starts_with('-') && a.size() > 1)) {
      out.write(kUsage);
      return 2;
    } else
      path = a;
  }
  if (path.empty()) {
    out.write(kUsage);
    return 2;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    out.write("zeldump: cannot open " + path + "\n");
    return 1;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string file = bytes.str();
  std::string error;
  auto image = zel::decode_image(file, error);
  if (!image) {
    out.write("zeldump: " + path + ": damaged image: " + error + "\n");
    return 1;
  }
  if (!config) {
    zel::print_listing(*image, out);
    return 0;
  }
  zel::RecoveredConfig recovered = zel::recover_config(*image, file);
  out.write(recovered.text);
  for (const std::string& p : recovered.problems) std::fprintf(stderr, "zeldump: %s\n", p.c_str());
  return recovered.problems.empty() ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  int status;
  {
    zel::StandardOutput out;
    status = dump(std::vector<std::string>(argv + 1, argv + argc), out.console());
  }
  return status;
}
