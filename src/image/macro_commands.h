// SPDX-License-Identifier: MIT
// The macro commands of the image: each command's code byte, and which
// commands end with a label reference that the compiler rewrites into the
// label's index. The compiler and the decoder read the same table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zel {

// A command's code byte is its index; entry 0, the empty name, is no command.
inline constexpr std::array<std::string_view, 85> kMacroCommands = {
    "",         "end",      "dspmode",  "attmenu",  "and",      "or",       "not",
    "pause",    "mark",     "loopmark", "next",     "extexec",  "ifres",    "strlen",
    "copy",     "diropen",  "dirchange", "exec",    "redisp",   "break",    "tree",
    "editrem",  "del",      "dispcsr",  "jump",     "call",     "menu",     "message",
    "setres",   "beep",     "winin",    "setstr",   "loopall",  "rename",   "chdir",
    "addtmp",   "rmdir",    "move",     "mkdir",    "setcursor", "getatr",  "sort",
    "markall",  "markrev",  "markjmpu", "markjmpd", "ifresc",   "copymode", "attrib",
    "fepctrl",  "timenu",   "time",     "letter",   "mask",     "chkdir",   "add",
    "sub",      "mul",      "div",      "rest",     "inc",      "dec",      "winsplit",
    "winchange", "dirclose", "diskstat", "if",      "help",     "ifc",      "fncursor",
    "pushstr",  "popstr",   "fileopen", "fileclose", "fileputs", "filegets", "strcmp",
    "enterrem", "strsch",   "fnsplit",  "strleft",  "strright", "randmark", "gcls",
    "strcmpi",
};
static_assert(kMacroCommands[27] == "message" && kMacroCommands[84] == "strcmpi");

// The registry a label-referencing command's reference names.
enum class Reference { none, macro_last_field, menu_whole, launch_whole };

constexpr Reference reference_of(int code) {
  switch (code) {
    case 11: return Reference::launch_whole;   // extexec
    case 26: return Reference::menu_whole;     // menu
    case 12: case 24: case 25: case 46: case 66: case 68:
      return Reference::macro_last_field;      // ifres jump call ifresc if ifc
    default: return Reference::none;
  }
}

// Where the label reference at the end of a command's argument begins: the
// longest tail without a control byte or blank (and, for a last-field
// reference, without a ','). Bytes from 0x80 up belong to it, as the
// registries keep such names whole.
size_t reference_start(std::string_view argument, Reference kind);

}  // namespace zel
