// SPDX-License-Identifier: MIT
#include "base/messages.h"

#include <array>
#include <string>

namespace zel {
namespace {

struct Texts {
  std::string_view ja, en;
  std::string_view in(Lang lang) const { return lang == Lang::en ? en : ja; }
};

// Takes the length from the array, less its closing NUL, so it works on literals only, not on
// pointers.
#define ZEL_VIEW(bytes) std::string_view(bytes, sizeof(bytes) - 1)

constexpr Texts kTexts[] = {
#define ZEL_SJIS_TEXT(name, ja, en) {ZEL_VIEW(ja), ZEL_VIEW(en)},
#define ZEL_SJIS_ERROR(code, name, ja, en)
#define ZEL_SJIS_WARNING(name, ja, en)
#include "messages_sjis.inc"
#undef ZEL_SJIS_TEXT
#undef ZEL_SJIS_ERROR
#undef ZEL_SJIS_WARNING
};

struct ErrorEntry {
  int code;
  std::string_view name;
  Texts text;
};

constexpr ErrorEntry kErrors[] = {
#define ZEL_SJIS_TEXT(name, ja, en)
#define ZEL_SJIS_ERROR(code, name, ja, en) {code, #name, {ZEL_VIEW(ja), ZEL_VIEW(en)}},
#define ZEL_SJIS_WARNING(name, ja, en)
#include "messages_sjis.inc"
#undef ZEL_SJIS_TEXT
#undef ZEL_SJIS_ERROR
#undef ZEL_SJIS_WARNING
};

// Adding an error to the list means raising kErrorCodeCount too: the range check in error_message
// relies on it.
static_assert(std::size(kErrors) == kErrorCodeCount);

// Errors are looked up by using the code as the index, so entry i must carry code i.
constexpr bool codes_in_order() {
  for (int i = 0; i < kErrorCodeCount; ++i)
    if (kErrors[i].code != i) return false;
  return true;
}
static_assert(codes_in_order(), "messages.def lists the error codes in order");

constexpr Texts kWarnings[] = {
#define ZEL_SJIS_TEXT(name, ja, en)
#define ZEL_SJIS_ERROR(code, name, ja, en)
#define ZEL_SJIS_WARNING(name, ja, en) {ZEL_VIEW(ja), ZEL_VIEW(en)},
#include "messages_sjis.inc"
#undef ZEL_SJIS_TEXT
#undef ZEL_SJIS_ERROR
#undef ZEL_SJIS_WARNING
    {},  // a list without warnings still has a last element
};

constexpr std::string_view kWarningIds[] = {
#define ZEL_TEXT(name, ja, en)
#define ZEL_ERROR(code, name, ja, en)
#define ZEL_WARNING(name, id, ja, en) id,
#include "base/messages.def"
#undef ZEL_TEXT
#undef ZEL_ERROR
#undef ZEL_WARNING
    {},
};

constexpr std::string_view kWarningNames[] = {
#define ZEL_TEXT(name, ja, en)
#define ZEL_ERROR(code, name, ja, en)
#define ZEL_WARNING(name, id, ja, en) #name,
#include "base/messages.def"
#undef ZEL_TEXT
#undef ZEL_ERROR
#undef ZEL_WARNING
    {},
};

constexpr std::string_view kTextNames[] = {
#define ZEL_TEXT(name, ja, en) #name,
#define ZEL_ERROR(code, name, ja, en)
#define ZEL_WARNING(name, id, ja, en)
#include "base/messages.def"
#undef ZEL_TEXT
#undef ZEL_ERROR
#undef ZEL_WARNING
};

#undef ZEL_VIEW

}  // namespace

std::string text_name(Text t) {
  // kFileNotFound: file_not_found
  const std::string_view constant = kTextNames[static_cast<int>(t)].substr(1);
  std::string name;
  for (const char c : constant) {
    if (c >= 'A' && c <= 'Z') {
      // Each capital but the first gets an underscore, so adjacent capitals are split: "AB" gives
      // "a_b".
      if (!name.empty()) name += '_';
      name += static_cast<char>(c - 'A' + 'a');
    } else {
      name += c;
    }
  }
  return name;
}

std::string_view sjis(Text t, Lang lang) { return kTexts[static_cast<int>(t)].in(lang); }

// The cast selects the int overload; without it this function would call itself.
std::string_view error_message(Error error, Lang lang) { return error_message(static_cast<int>(error), lang); }

std::string_view error_message(int code, Lang lang) {
  // Plain numbers may lie outside the list: -1 and 41 both give an empty view.
  if (code < 0 || code >= kErrorCodeCount) return {};
  return kErrors[code].text.in(lang);
}

std::string_view error_name(Error error) { return kErrors[static_cast<int>(error)].name; }

std::string_view warning_message(Warning w, Lang lang) { return kWarnings[static_cast<int>(w)].in(lang); }

std::string_view warning_id(Warning w) { return kWarningIds[static_cast<int>(w)]; }

std::string_view warning_name(Warning w) { return kWarningNames[static_cast<int>(w)]; }

// Stops at kWarningCount, before the empty closing element, so that element cannot match an empty
// id. The result is the value of the Warning enumerator.
int find_warning(std::string_view id) {
  for (int i = 0; i < kWarningCount; ++i)
    if (kWarningIds[i] == id) return i;
  return -1;
}

}  // namespace zel
