#include "driver/run.h"

#include <memory>
#include <new>

#include "driver/command_line.h"
#include "driver/compiler.h"
#include "driver/messages.h"
#include "driver/stop.h"
#include "image/writer.h"

namespace zel {

int run(const std::vector<std::string>& args, Platform& platform) {
  Console& out = platform.out;
  out.write(sjis(Text::kTitle));
  try {
    // The tables are taken before the command line is read.
    auto compiler = std::make_unique<Compiler>(out, platform.files);
    RunSettings settings = read_command_line(args, out);
    compiler->run_two_passes(settings.input);
    if (compiler->diag.error_flag()) return kStatusDiagnostics;
    write_custom_image(settings.target, settings.key_list, compiler->tables, out, platform.io);
    out.write(format(sjis(Text::kSuccess), {settings.target}));
    return kStatusWritten;
  } catch (const Stop& stop) {
    return stop.status;
  } catch (const std::bad_alloc&) {
    out.write(sjis(Text::kNoMemory));
    out.write("\n");
    return kStatusNoMemory;
  }
}

}  // namespace zel
