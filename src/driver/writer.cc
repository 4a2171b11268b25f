#include "driver/writer.h"

#include <cstring>

#include "base/exit_status.h"
#include "base/format.h"
#include "base/messages.h"
#include "image/image.h"
#include "image/layout.h"

namespace zel {

namespace {

constexpr ExitStatus kWriterStop = ExitStatus::target_failed;

[[noreturn]] void stop(Console& out, Text text, const std::string& target, const TargetResult& r,
                       std::string_view reason = {}) {
  out.write(format(sjis(text), {target}));
  if (reason.empty() && r.error != 0) reason = std::strerror(r.error);
  throw Stop(kWriterStop, reason.empty() ? std::string() : target + ": " + std::string(reason));
}

}  // namespace

nlink_t write_custom_image(const std::string& target, const Tables& tables, Console& out,
                           FileIo& io, const std::function<bool()>& may_commit) {
  TargetFile file;
  TargetResult r = file.open(target);
  switch (r.status) {
    case TargetStatus::ok:
      break;
    case TargetStatus::wrong_version:
      stop(out, Text::kWrongVersion, target, r);
    case TargetStatus::not_regular:
      stop(out, Text::kTargetCannotOpen, target, r, "not a regular file");
    default:
      stop(out, Text::kTargetCannotOpen, target, r);
  }
  const std::string contents = serialize_image(file.head(), tables);
  r = file.replace(contents, may_commit, io);
  switch (r.status) {
    case TargetStatus::ok:
      return file.links();
    case TargetStatus::no_temp_file:
      stop(out, Text::kTempCannotCreate, target, r);
    case TargetStatus::changed:
      stop(out, Text::kTargetChanged, target, r, "the name no longer leads to the file that was checked");
    case TargetStatus::aborted:
      throw Stop(kWriterStop);  // the caller has said why
    default:
      stop(out, Text::kTargetCannotWrite, target, r);
  }
}

}  // namespace zel
