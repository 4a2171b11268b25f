// zelcust: compiles a ZEL configuration into ZEL's program file.
#include <string>
#include <vector>

#include "driver/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int status;
  {
    zel::StandardOutput out;
    zel::DiskFiles files;
    zel::FileIo io;
    zel::Platform platform{out.console(), files, io};
    status = zel::run(args, platform);
  }
  return status & 0xFF;
}
