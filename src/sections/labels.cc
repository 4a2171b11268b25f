// SPDX-License-Identifier: MIT
#include "sections/labels.h"

namespace zel {

namespace {

// Stores a label in the next slot of `registry`, reporting `duplicate` once
// for every slot that already holds it and `capacity` for the definition
// that takes slot `limit - 1` or would go beyond it.
void define_label(Diagnostics& diag, NameRegistry& registry, NameUses& uses, std::string_view name, int limit,
                  Error duplicate, Error capacity) {
  if (registry.count() >= limit) {
    diag.report(duplicate, registry.occurrences(name), name);
    diag.report(capacity);
    return;
  }
  int earlier = 0;
  const int slot = registry.add(name, &earlier);
  if (earlier == 0) uses.defined(slot, name, diag.position());
  diag.report(duplicate, earlier, name);
  if (registry.count() == limit) diag.report(capacity);
}

uint16_t lookup(Diagnostics& diag, const NameRegistry& registry, NameUses* uses, std::string_view name,
                Error undefined) {
  int slot = registry.find(name, diag);
  if (slot >= 0) {
    if (uses) uses->named(slot);
    return static_cast<uint16_t>(slot);
  }
  diag.report(undefined, name);
  return static_cast<uint16_t>(registry.count());
}

}  // namespace

void define_macro_label(Sections& s, const Statement& st) {
  if (st.key[0] != '>') return;
  std::string_view name = st.key.substr(1);
  if (name == "start" || name == "0") {
    s.labels.macro.set(0, name);
    return;
  }
  // Indices from kMacroLabelLimit on would have no entry offset: the label
  // that would take the first of them is refused, so the registry's own
  // last slot is never reached.
  if (s.labels.macro.count() >= kMacroLabelLimit) {
    s.diag.report(Error::duplicate_label, s.labels.macro.occurrences(name), name);
    s.diag.report(Error::too_many_labels);
    return;
  }
  int earlier = 0;
  const int slot = s.labels.macro.add(name, &earlier);
  if (earlier == 0) s.labels.macro_uses.defined(slot, name, s.diag.position());
  s.diag.report(Error::duplicate_label, earlier, name);
}

void define_menu_label(Sections& s, const Statement& st) {
  if (st.key[0] != '>') return;
  define_label(s.diag, s.labels.menu, s.labels.menu_uses, st.key.substr(1), kMenuLabelSlots, Error::duplicate_menu_label,
               Error::too_many_menus);
}

void define_launch_label(Sections& s, const Statement& st) {
  if (st.key[0] != '>') return;
  define_label(s.diag, s.labels.launch, s.labels.launch_uses, st.key.substr(1), kLaunchLabelSlots, Error::duplicate_launch_label,
               Error::too_many_launch_groups);
}

uint16_t lookup_macro_label(Sections& s, std::string_view name, Use use) {
  return lookup(s.diag, s.labels.macro, use == Use::reference ? &s.labels.macro_uses : nullptr, name,
                Error::undefined_label);
}

uint16_t lookup_menu_label(Sections& s, std::string_view name, Use use) {
  return lookup(s.diag, s.labels.menu, use == Use::reference ? &s.labels.menu_uses : nullptr, name,
                Error::undefined_menu_label);
}

uint16_t lookup_launch_label(Sections& s, std::string_view name, Use use) {
  return lookup(s.diag, s.labels.launch, use == Use::reference ? &s.labels.launch_uses : nullptr, name,
                Error::undefined_launch_label);
}

}  // namespace zel
