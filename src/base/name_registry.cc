// SPDX-License-Identifier: MIT
#include "base/name_registry.h"

#include <algorithm>

#include "base/byte_scan.h"

namespace zel {

NameRegistry::NameRegistry(int capacity) : capacity_(capacity) {
  // Twice the slots, rounded up to a power of two: a full registry of
  // distinct names leaves the table half empty.
  size_t size = 16;
  while (size < 2 * static_cast<size_t>(std::max(capacity, 1))) size *= 2;
  table_.assign(size, 0);
  slots_.reserve(static_cast<size_t>(std::max(capacity, 0)));
  entries_.reserve(static_cast<size_t>(std::max(capacity, 0)));
}

int NameRegistry::entry_for(std::string_view name) {
  const uint32_t h = hash_of(name);
  size_t place = place_of(name, h);
  if (table_[place] != 0) return table_[place] - 1;
  // A new name takes the free place its search ended at, unless the table
  // grows first.
  if (2 * (entries_.size() + 1) > table_.size()) {
    grow_table();
    place = place_of(name, h);
  }
  const int e = static_cast<int>(entries_.size());
  entries_.push_back({static_cast<uint32_t>(text_.append(name)), static_cast<uint32_t>(name.size()), h, -1, 0});
  table_[place] = e + 1;
  return e;
}

void NameRegistry::grow_table() {
  table_.assign(table_.size() * 2, 0);
  const size_t mask = table_.size() - 1;
  for (size_t e = 0; e < entries_.size(); ++e) {
    size_t i = entries_[e].hash & mask;
    while (table_[i] != 0) i = (i + 1) & mask;
    table_[i] = static_cast<int>(e) + 1;
  }
}

int NameRegistry::find(std::string_view name) const {
  const int e = entry_of(name);
  return e < 0 ? -1 : entries_[static_cast<size_t>(e)].first;
}

int NameRegistry::occurrences(std::string_view name) const {
  const int e = entry_of(name);
  return e < 0 ? 0 : entries_[static_cast<size_t>(e)].count;
}

int NameRegistry::add(std::string_view name, int* earlier) {
  const int slot = count();
  const int e = entry_for(name);
  slots_.push_back(e);
  Entry& entry = entries_[static_cast<size_t>(e)];
  if (earlier) *earlier = entry.count;
  if (entry.count++ == 0) entry.first = slot;
  return slot;
}

void NameRegistry::set(int slot, std::string_view name) {
  const int old = slots_[static_cast<size_t>(slot)];
  Entry& was = entries_[static_cast<size_t>(old)];
  if (text_of(was) == name) return;
  if (--was.count == 0) {
    was.first = -1;
  } else if (was.first == slot) {
    // The next slot holding the old name becomes its first.
    const int n = count();
    for (int s = slot + 1; s < n; ++s) {
      if (slots_[static_cast<size_t>(s)] == old) {
        was.first = s;
        break;
      }
    }
  }
  const int e = entry_for(name);  // may move the entries: `was` is not used again
  slots_[static_cast<size_t>(slot)] = e;
  Entry& now = entries_[static_cast<size_t>(e)];
  now.first = now.count++ == 0 ? slot : std::min(now.first, slot);
}

}  // namespace zel
