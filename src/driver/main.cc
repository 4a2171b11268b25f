// zelcust: compiles a ZEL configuration into ZEL's program file.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "driver/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::setlocale(LC_CTYPE, "");
  zel::StreamConsole stream(stdout);
  std::unique_ptr<zel::Utf8Console> utf8;
  zel::Console* out = &stream;
  if (zel::console_wants_utf8(std::getenv("ZELCUST_CHARSET"), isatty(STDOUT_FILENO),
                              nl_langinfo(CODESET))) {
    utf8 = std::make_unique<zel::Utf8Console>(stream);
    out = utf8.get();
  }
  zel::DiskFiles files;
  zel::FileIo io;
  zel::Platform platform{*out, files, io};
  int status = zel::run(args, platform);
  utf8.reset();
  std::fflush(stdout);
  return status & 0xFF;
}
