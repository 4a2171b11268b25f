// SPDX-License-Identifier: MIT
// Which names of a registry a configuration names, and where each was
// first defined: for the warnings of names defined and never named. Kept
// only while those warnings are asked for, so that a compile without them
// copies no position; with them, a file's names and #include lines are
// kept once for all the definitions of one reading of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"

namespace zel {

class NameUses {
 public:
  // Keeps nothing unless `on`.
  explicit NameUses(bool on = false) : on_(on) {}

  // The first definition of the name at `index`, at `at`.
  // Inline, for the compile without these warnings: a test of one flag.
  void defined(int index, std::string_view name, const SourcePosition& at) {
    if (on_) define(index, name, at);
  }
  void named(int index) {
    if (on_) name(index);
  }

  // The file a definition is in: its names, the #include lines that lead
  // to it, and which reading of a file it was, in the order files were
  // entered.
  struct Source {
    std::string name, path;
    std::vector<SourceSite> includes;
    uint32_t reading = 0;
  };
  struct Definition {
    bool defined = false, named = false;
    uint32_t source = 0;
    int32_t line = 0;
    uint32_t name_at = 0, name_size = 0;
  };
  const std::vector<Definition>& definitions() const { return by_index_; }
  const Source& source(const Definition& d) const { return sources_[d.source]; }
  std::string_view name(const Definition& d) const { return std::string_view(names_).substr(d.name_at, d.name_size); }

 private:
  [[gnu::noinline]] void define(int index, std::string_view name, const SourcePosition& at) {
    if (index < 0) return;
    Definition& d = slot(index);
    if (d.defined) return;
    if (sources_.empty() || sources_.back().reading != at.reading)
      sources_.push_back({std::string(at.name), std::string(at.path),
                          std::vector<SourceSite>(at.includes.begin(), at.includes.end()), at.reading});
    d.defined = true;
    d.source = static_cast<uint32_t>(sources_.size() - 1);
    d.line = at.line;
    d.name_at = static_cast<uint32_t>(names_.size());
    d.name_size = static_cast<uint32_t>(name.size());
    names_.append(name);
  }
  [[gnu::noinline]] void name(int index) {
    if (index >= 0) slot(index).named = true;
  }
  Definition& slot(int index) {
    if (static_cast<size_t>(index) >= by_index_.size()) by_index_.resize(static_cast<size_t>(index) + 1);
    return by_index_[static_cast<size_t>(index)];
  }
  bool on_;
  std::vector<Definition> by_index_;
  std::vector<Source> sources_;
  std::string names_;
};

}  // namespace zel
