// SPDX-License-Identifier: MIT
#include "sections/launch.h"

#include <algorithm>
#include <string>

#include "sections/labels.h"

namespace zel {

namespace {

// Entries go to the group chosen by the last '>' line. A refused entry does not advance
// launch_entries, so the next one takes its place.
void compile_entry(Sections& s, const Statement& st) {
  Tables& t = s.tables;
  if (s.launch_group >= kLaunchGroups) return;  // the group's lookup has reported it
  if (s.launch_entries >= kLaunchEntries) {
    s.diag.report(Error::too_many_launch_entries);
    return;
  }
  std::string_view pattern = st.key.substr(1);
  if (pattern.size() > kPatternBytes) {
    s.diag.report(Error::pattern_too_long, pattern);
    return;
  }
  // A command '>name' names a macro label, stored as '>' and its index.
  std::string command(st.value.value_or(""));
  if (!command.empty() && command[0] == '>') {
    uint16_t index = lookup_macro_label(s, std::string_view(command).substr(1));
    // The lookup reads the name out of `command` itself, so the cut to '>' has to come after it.
    // With label b at index 1, ">b" becomes ">1".
    command.resize(1);
    command += std::to_string(index);
  }

  const int entry = s.launch_group * kLaunchEntries + s.launch_entries;
  uint16_t offset;
  // The text is stored before the pattern: when it does not fit, no pattern is left without a
  // command.
  if (!append_text(t.launch_text, t.launch_text_size, command, offset)) {
    s.diag.report(Error::launch_text_full);
    return;
  }
  write_field(t.launch_patterns, static_cast<size_t>(entry), kPatternBytes, pattern);
  t.launch_command_offsets[entry] = offset;
  ++s.launch_entries;
}

}  // namespace

void compile_launch_statement(Sections& s, const Statement& st) {
  if (st.key[0] == '>') {
    // The count restarts with the group, and own_line keeps the label's definition from counting
    // as a reference to it.
    s.launch_group = lookup_launch_label(s, st.key.substr(1), Use::own_line);
    s.launch_entries = 0;
  } else if (st.key[0] == '-') {
    compile_entry(s, st);
  } else {
    s.diag.warn(Warning::ignored_line, st.key);
  }
}

}  // namespace zel
