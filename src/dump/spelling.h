// SPDX-License-Identifier: MIT
// How a text is spelt in a statement so that the reader gives it back: the
// shortest line bytes whose substitution, split and cleaning make exactly
// the text, bare, quoted, or stretches of both.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <functional>
#include <vector>

namespace zel {

// The spelling of `text` as (a part of) a statement's value, or none for a
// text that no spelling gives (one holding ';', a zero byte, CR, LF or
// Ctrl-Z). The spelling leaves the reader outside quotes; what follows it
// must be a separator (an ASCII byte other than a quote or a backslash) or
// the line's end.
std::optional<std::string> spelling_of(std::string_view text);

// A line of `prefix` (written as it is) and `text` within the reader's 256
// characters: the text spelt in it where that fits; else references, one
// blank apart, to #string definitions that hold its pieces (a value is not
// substituted again, so an apostrophe in it needs no backslash), named by
// `new_name`, with `empty` defined as the empty text where a definition
// needs it. None where neither fits.
struct SpeltLine {
  std::string line;
  std::vector<std::string> definitions;  // to come before the line
};
std::optional<SpeltLine> spell_line(std::string_view prefix, std::string_view text,
                                    const std::function<std::string()>& new_name, const std::string& empty);

}  // namespace zel
