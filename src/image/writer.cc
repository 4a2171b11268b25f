/*
 * Puts a new image behind the head that the target already carries: the head is read and checked
 * first because serialize_image needs it as input, and the finished bytes then go to
 * replace_target. Each fault becomes a message on `out` followed by a Stop.
 */
#include "image/writer.h"

#include "driver/messages.h"
#include "driver/stop.h"
#include "image/key_list.h"
#include "image/layout.h"

namespace zel {

namespace {
constexpr int kWriterStop = -2;
}

void write_custom_image(const std::string& target, bool key_list, const Tables& tables,
                        Console& out, FileIo& io) {
  std::array<uint8_t, kHeadSize> head{};
  switch (read_target_head(target, head)) {
    case TargetStatus::ok:
      break;
    case TargetStatus::wrong_version:
      out.write(sjis(Text::kWrongVersion));
      throw Stop{kWriterStop};
    default:
      out.write(format(sjis(Text::kTargetCannotOpen), {target}));
      throw Stop{kWriterStop};
  }
  const std::string contents = serialize_image(head, tables);
  // Passed as a callback so that replace_target picks the moment; a target refused above never
  // prints the list.
  auto list = [&] {
    if (key_list) print_key_list(tables, out);
  };
  if (replace_target(target, contents, list, io) != TargetStatus::ok) {
    out.write(format(sjis(Text::kTargetCannotWrite), {target}));
    throw Stop{kWriterStop};
  }
}

}  // namespace zel
