// The texts of an image's parts as zeldump shows them, for the listing and
// the diff alike.
#pragma once

#include <string>
#include <string_view>

#include "image/image.h"

namespace zel {

std::string quoted(std::string_view text);

// A key slot that is bound or has a help text, and what it holds:
// "label 3  help \"Copy\"".
bool key_slot_used(const Tables& t, int slot);
std::string key_binding_text(const Tables& t, int slot);

// A launch entry that has a pattern or a command, and both:
// "\"*.TXT\" = \"view\"".
bool launch_entry_used(const Tables& t, int entry);
std::string launch_entry_text(const Tables& t, int entry);

// A menu's header fields and title: "1, 2, 3, \"Files\"".
std::string menu_header_text(const Tables& t, int menu);

// A macro command record: "message,Hi".
std::string command_text(const MacroRecord& r);

}  // namespace zel
