// zelcust: compiles a ZEL configuration into ZEL's program file.
#include <cstdio>
#include <string>
#include <vector>

#include "driver/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  zel::StreamConsole out(stdout);
  zel::DiskFiles files;
  zel::FileIo io;
  zel::Platform platform{out, files, io};
  int status = zel::run(args, platform);
  std::fflush(stdout);
  return status & 0xFF;
}
