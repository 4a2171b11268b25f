// The console texts and the diagnostic messages, as Shift_JIS bytes.
#pragma once

#include <string_view>

namespace zel {

enum class Text {
#define ZEL_TEXT(name, text) name,
#define ZEL_ERROR(code, name, text)
#include "base/messages.def"
#undef ZEL_TEXT
#undef ZEL_ERROR
};

// Diagnostics by name, each with its stable number: 0 to 23 are the classic
// ones, 24 to 39 report the capacities of the tables and the reader.
enum class Error {
#define ZEL_TEXT(name, text)
#define ZEL_ERROR(code, name, text) name = code,
#include "base/messages.def"
#undef ZEL_TEXT
#undef ZEL_ERROR
};

inline constexpr int kErrorCodeCount = 40;

// The Shift_JIS bytes of a fixed text.
std::string_view sjis(Text t);

// The Shift_JIS message of a diagnostic (empty for numbers out of range).
std::string_view error_message(Error error);
std::string_view error_message(int code);

}  // namespace zel
