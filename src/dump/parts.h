// SPDX-License-Identifier: MIT
// The texts of an image's parts as zeldump shows them, for the listing and
// the diff alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "image/image.h"

namespace zel {

std::string quoted(std::string_view text);

// A label or group index as the compiler writes it: decimal digits of a
// value up to 65535. None for anything else, which only a damaged image
// holds.
std::optional<uint16_t> written_index(std::string_view digits);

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

// The parts of an image in the order zeldump shows them, one call for each
// part that holds something, and a call as each kind of part begins (also
// where none of that kind holds anything).
class PartWalk {
 public:
  enum class Kind { colours, others, keys, macros, launch, menus, captions, drives };
  virtual ~PartWalk() = default;
  virtual void begin(Kind) {}
  virtual void colour(size_t item, uint16_t value) = 0;
  virtual void other(size_t item, uint16_t value) = 0;
  virtual void comment_file(std::string_view name) = 0;
  virtual void key(int modifier, int key, int slot) = 0;
  virtual void macro_label(int index, uint16_t entry) = 0;
  virtual void launch_entry(int group, int entry) = 0;
  virtual void menu(int menu) = 0;
  virtual void menu_item(int menu, int item, std::string_view text) = 0;
  virtual void caption(int slot, std::string_view text) = 0;
  virtual void drive(char letter, std::string_view text) = 0;
};
void walk_parts(const Tables& t, PartWalk& walk);

}  // namespace zel
