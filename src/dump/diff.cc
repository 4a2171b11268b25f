#include "dump/diff.h"

#include <map>

#include "dump/parts.h"
#include "image/items.h"
#include "image/keys.h"

namespace zel {

namespace {

// The commands of the label whose code starts at `entry`, as the listing
// shows them, up to the next label record.
std::string commands_at(const DecodedImage& image, uint16_t entry) {
  std::string s;
  bool inside = false;
  for (const MacroRecord& r : image.records) {
    if (!inside) {
      inside = r.code == 0 && r.offset + 1 == entry;
      continue;
    }
    if (r.code == 0) break;
    s += (s.empty() ? "" : "; ") + command_text(r);
  }
  return s.empty() ? "(no commands)" : s;
}

// Each part a name and its value.
class Named : public PartWalk {
 public:
  explicit Named(const DecodedImage& image) : image_(image), t_(*image.tables) {}
  std::vector<std::pair<std::string, std::string>> parts;

  void colour(size_t i, uint16_t value) override {
    add("*COLOR " + std::string(kColorItems[i].name), std::to_string(value));
  }
  void other(size_t i, uint16_t value) override {
    add("*OTHER " + std::string(kOtherItems[i].name), std::to_string(value));
  }
  void comment_file(std::string_view name) override { add("comment file", quoted(name)); }
  void key(int modifier, int key, int slot) override {
    add("key " + std::string(1, kModifierMarks[modifier]) + "[ " + std::string(kKeyNames[key]) + " ]",
        key_binding_text(t_, slot));
  }
  void macro_label(int index, uint16_t entry) override {
    add("macro label " + std::to_string(index), commands_at(image_, entry));
  }
  void launch_entry(int g, int e) override {
    add("launch group " + std::to_string(g) + " entry " + std::to_string(e),
        launch_entry_text(t_, g * kLaunchEntries + e));
  }
  void menu(int m) override { add("menu " + std::to_string(m), menu_header_text(t_, m)); }
  void menu_item(int m, int i, std::string_view text) override {
    add("menu " + std::to_string(m) + " item " + std::to_string(i), quoted(text));
  }
  void caption(int s, std::string_view text) override {
    add("caption bank " + std::to_string(s / kCaptionsPerBank) + " slot " + std::to_string(s % kCaptionsPerBank),
        quoted(text));
  }
  void drive(char letter, std::string_view text) override { add("drive " + std::string(1, letter), quoted(text)); }

 private:
  void add(std::string name, std::string value) { parts.emplace_back(std::move(name), std::move(value)); }
  const DecodedImage& image_;
  const Tables& t_;
};

}  // namespace

std::vector<std::pair<std::string, std::string>> named_parts(const DecodedImage& image) {
  Named named(image);
  walk_parts(*image.tables, named);
  return std::move(named.parts);
}

std::vector<std::string> diff_images(const DecodedImage& a, const DecodedImage& b) {
  const auto old_parts = named_parts(a), new_parts = named_parts(b);
  const std::map<std::string, std::string> old_map(old_parts.begin(), old_parts.end()),
      new_map(new_parts.begin(), new_parts.end());
  std::vector<std::string> lines;
  for (const auto& [name, value] : old_parts) {
    auto it = new_map.find(name);
    if (it == new_map.end())
      lines.push_back("- " + name + ": " + value);
    else if (it->second != value)
      lines.push_back(name + ": " + value + " -> " + it->second);
  }
  for (const auto& [name, value] : new_parts)
    if (!old_map.contains(name)) lines.push_back("+ " + name + ": " + value);
  return lines;
}

}  // namespace zel
