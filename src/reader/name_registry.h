// A registry of names in numbered slots, searched in slot order for the first
// equal name (byte for byte). Names are stored whole, whatever their length;
// a lookup of a name longer than kNameLimit bytes is the caller's error 19.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zel {

inline constexpr size_t kNameLimit = 20;

class NameRegistry {
 public:
  explicit NameRegistry(int capacity) : capacity_(capacity) {}

  int capacity() const { return capacity_; }
  int count() const { return static_cast<int>(names_.size()); }
  bool full() const { return count() >= capacity_; }
  const std::string& name(int slot) const { return names_[slot]; }

  // The first slot holding `name`, or -1.
  int find(std::string_view name) const;
  // How many slots hold `name`.
  int occurrences(std::string_view name) const;
  // Stores `name` in the next slot and returns it; the caller checks full().
  int add(std::string_view name);
  // Replaces the name of a slot in use.
  void set(int slot, std::string_view name);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Use {
    int first;
    int count;
  };
  void forget(int slot);

  int capacity_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, Use, Hash, std::equal_to<>> index_;
};

}  // namespace zel
