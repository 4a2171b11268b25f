/*
 * Keeps names by slot beside an index from each name to its lowest slot and number of uses, so
 * lookups need no scan; add and set update both together.
 */
#include "reader/name_registry.h"

#include <algorithm>

namespace zel {

int NameRegistry::find(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? -1 : it->second.first;
}

int NameRegistry::occurrences(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? 0 : it->second.count;
}

int NameRegistry::add(std::string_view name) {
  int slot = count();
  names_.emplace_back(name);
  auto [it, inserted] = index_.try_emplace(std::string(name), Use{slot, 0});
  ++it->second.count;
  return slot;
}

void NameRegistry::forget(int slot) {
  auto it = index_.find(names_[slot]);
  if (--it->second.count == 0) {
    index_.erase(it);
  } else if (it->second.first == slot) {
    // Slots before this one cannot hold the name, as it was the first, so the search starts behind
    // it.
    const int n = count();
    for (int s = slot + 1; s < n; ++s) {
      if (names_[s] == names_[slot]) {
        it->second.first = s;
        break;
      }
    }
  }
}

void NameRegistry::set(int slot, std::string_view name) {
  if (names_[slot] == name) return;
  forget(slot);
  names_[slot] = name;
  auto [it, inserted] = index_.try_emplace(std::string(name), Use{slot, 0});
  ++it->second.count;
  // The name may already stand in a later slot: with x, y, setting slot 0 to y moves y's first
  // from 1 to 0.
  it->second.first = std::min(it->second.first, slot);
}

}  // namespace zel
