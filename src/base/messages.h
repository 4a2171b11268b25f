// SPDX-License-Identifier: MIT
// The console texts, the diagnostic messages and the warnings, as Shift_JIS
// bytes in Japanese or English.
#pragma once

#include <string>
#include <string_view>

namespace zel {

enum class Lang { ja, en };

enum class Text {
#define ZEL_TEXT(name, ja, en) name,
#define ZEL_ERROR(code, name, ja, en)
#define ZEL_WARNING(name, id, ja, en)
#include "base/messages.def"
#undef ZEL_TEXT
#undef ZEL_ERROR
#undef ZEL_WARNING
};

// Diagnostics by name, each with its stable number: 0 to 23 are the classic
// ones, 24 to 39 report the capacities of the tables and the reader, 40 a
// UTF-8 line that does not convert.
enum class Error {
#define ZEL_TEXT(name, ja, en)
#define ZEL_ERROR(code, name, ja, en) name = code,
#define ZEL_WARNING(name, id, ja, en)
#include "base/messages.def"
#undef ZEL_TEXT
#undef ZEL_ERROR
#undef ZEL_WARNING
};

inline constexpr int kErrorCodeCount = 41;

// Input that the compile drops or changes without an error; each has a
// stable id ("W-line-cut").
enum class Warning {
#define ZEL_TEXT(name, ja, en)
#define ZEL_ERROR(code, name, ja, en)
#define ZEL_WARNING(name, id, ja, en) name,
#include "base/messages.def"
#undef ZEL_TEXT
#undef ZEL_ERROR
#undef ZEL_WARNING
};

inline constexpr int kWarningCount = 0
#define ZEL_TEXT(name, ja, en)
#define ZEL_ERROR(code, name, ja, en)
#define ZEL_WARNING(name, id, ja, en) +1
#include "base/messages.def"
#undef ZEL_TEXT
#undef ZEL_ERROR
#undef ZEL_WARNING
    ;

// The Shift_JIS bytes of a fixed text.
std::string_view sjis(Text t, Lang lang = Lang::ja);
// Its name, as tools get it ("file_not_found" for kFileNotFound).
std::string text_name(Text t);

// The Shift_JIS message of a diagnostic (empty for numbers out of range).
std::string_view error_message(Error error, Lang lang = Lang::ja);
std::string_view error_message(int code, Lang lang = Lang::ja);
// Its name in the list ("unknown_key").
std::string_view error_name(Error error);

std::string_view warning_message(Warning w, Lang lang = Lang::ja);
std::string_view warning_id(Warning w);
// Its name in the list ("line_cut").
std::string_view warning_name(Warning w);
// The warning of an id, or -1.
int find_warning(std::string_view id);

}  // namespace zel
