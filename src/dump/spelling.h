// How a text is spelt in a statement so that the reader gives it back: the
// shortest line bytes whose substitution, split and cleaning make exactly
// the text, bare, quoted, or stretches of both.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zel {

// The spelling of `text` as (a part of) a statement's value, or none for a
// text that no spelling gives (one holding ';', a zero byte, CR, LF or
// Ctrl-Z). The spelling leaves the reader outside quotes; what follows it
// must be a separator (an ASCII byte other than a quote or a backslash) or
// the line's end.
std::optional<std::string> spelling_of(std::string_view text);

}  // namespace zel
