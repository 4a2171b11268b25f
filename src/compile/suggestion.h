// SPDX-License-Identifier: MIT
// "Did you mean": the name a misspelt word most likely meant, for the
// diagnostics of a name that is not known (a key, a section, an item, a
// command, a label, a #def body).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"
#include <functional>

namespace zel {

// The nearest of `names` to `word`, letter case aside, where it is near
// enough to be a misspelling: at most a third of the word's bytes (and at
// least one) differ, inserted, dropped or swapped.
std::optional<std::string> nearest_name(std::string_view word, const std::vector<std::string>& names);

// The names the configuration defines that the word of `error` may have
// meant: its labels of the kind the error names, or its #def bodies.
using DefinedNames = std::function<std::vector<std::string>(Error)>;

// The word that should stand in place of the word at fault of `error`:
// a key's name (or a whole key spec with its name mended), a section's
// header, an item, a command; a label or body from `defined`.
std::optional<std::string> suggestion_for(Error error, std::string_view word, const DefinedNames& defined);

}  // namespace zel
