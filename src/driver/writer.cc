#include "driver/writer.h"

#include <cerrno>
#include <cstring>

#include "base/exit_status.h"
#include "base/format.h"
#include "base/messages.h"
#include "image/image.h"
#include "image/layout.h"

namespace zel {

namespace {

constexpr ExitStatus kWriterStop = ExitStatus::target_failed;

// The console and the language of the writer's messages.
struct Say {
  Console& out;
  Lang lang;
};

[[noreturn]] void stop(Say say, Text text, const std::string& target, const TargetResult& r,
                       std::string_view reason = {}) {
  print(say.out, sjis(text, say.lang), {Name{target}});
  if (reason.empty() && r.error != 0) reason = std::strerror(r.error);
  throw Stop(kWriterStop, reason.empty() ? std::string() : target + ": " + std::string(reason));
}

// Stops on a file that cannot be opened as a program file.
void check_opened(Say out, const std::string& name, const TargetResult& r) {
  switch (r.status) {
    case TargetStatus::ok:
      return;
    case TargetStatus::wrong_version:
      stop(out, Text::kWrongVersion, name, r, "not ZEL's program file (no version mark)");
    case TargetStatus::not_regular:
      stop(out, Text::kTargetCannotOpen, name, r, "not a regular file");
    default:
      stop(out, Text::kTargetCannotOpen, name, r);
  }
}

// Stops on a write that failed.
void check_written(Say out, const std::string& name, const TargetResult& r) {
  switch (r.status) {
    case TargetStatus::ok:
      return;
    case TargetStatus::no_temp_file:
      stop(out, Text::kTempCannotCreate, name, r);
    case TargetStatus::changed:
      stop(out, Text::kTargetChanged, name, r,
           r.error == EEXIST ? "another file of this name came into being during the run"
                             : "the name no longer leads to the file that was checked");
    case TargetStatus::aborted:
      throw Stop(kWriterStop);  // the caller has said why
    case TargetStatus::no_backup:
      stop(out, Text::kTargetCannotWrite, name, r,
           std::string("cannot keep the old bytes as ") + name + "~: " + std::strerror(r.error) +
               "; nothing was changed");
    case TargetStatus::not_restored:
      stop(out, Text::kTargetCannotWrite, name, r,
           std::string(std::strerror(r.error)) + "; the old bytes could not be put back: the file is DAMAGED");
    default:
      stop(out, Text::kTargetCannotWrite, name, r);
  }
}

}  // namespace

void write_custom_image(const std::string& target, const Tables& tables, Console& out, FileIo& io,
                        const std::function<bool()>& may_commit, const WriteOptions& options) {
  const Say say{out, options.lang};
  TargetFile base;
  check_opened(say, target, base.open(target, !options.output));
  const std::string contents = serialize_image(base.head(), tables);
  TargetFile fresh;
  TargetFile* file = &base;
  const std::string* name = &target;
  if (options.output) {
    name = &*options.output;
    file = &fresh;
    const TargetResult r = fresh.open(*name);
    if (r.status == TargetStatus::cannot_open && r.error == ENOENT) {
      // A new program file, made the way a replacement is.
      check_written(say, *name, TargetFile().create(*name, base.mode() & 0777, contents, may_commit, io));
      return;
    }
    check_opened(say, *name, r);
  }
  if (options.in_place) {
    // Every name sees the new bytes.
    check_written(say, *name, file->overwrite(contents, may_commit, io, options.backup));
    return;
  }
  if (options.before_write) options.before_write(file->links());
  check_written(say, *name, file->replace(contents, may_commit, io, options.backup));
}

}  // namespace zel
