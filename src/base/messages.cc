#include "base/messages.h"

#include <array>

namespace zel {
namespace {

constexpr std::string_view kTexts[] = {
#define ZEL_SJIS_TEXT(name, bytes) std::string_view(bytes, sizeof(bytes) - 1),
#define ZEL_SJIS_ERROR(code, name, bytes)
#include "messages_sjis.inc"
#undef ZEL_SJIS_TEXT
#undef ZEL_SJIS_ERROR
};

struct ErrorEntry {
  int code;
  std::string_view text;
};

constexpr ErrorEntry kErrors[] = {
#define ZEL_SJIS_TEXT(name, bytes)
#define ZEL_SJIS_ERROR(code, name, bytes) {code, std::string_view(bytes, sizeof(bytes) - 1)},
#include "messages_sjis.inc"
#undef ZEL_SJIS_TEXT
#undef ZEL_SJIS_ERROR
};

static_assert(std::size(kErrors) == kErrorCodeCount);

constexpr bool codes_in_order() {
  for (int i = 0; i < kErrorCodeCount; ++i)
    if (kErrors[i].code != i) return false;
  return true;
}
static_assert(codes_in_order(), "messages.def lists the error codes in order");

}  // namespace

std::string_view sjis(Text t) { return kTexts[static_cast<int>(t)]; }

std::string_view error_message(Error error) { return error_message(static_cast<int>(error)); }

std::string_view error_message(int code) {
  if (code < 0 || code >= kErrorCodeCount) return {};
  return kErrors[code].text;
}

}  // namespace zel
