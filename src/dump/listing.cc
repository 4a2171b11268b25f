// SPDX-License-Identifier: MIT
#include "dump/listing.h"

#include <string>

#include "dump/parts.h"
#include "image/items.h"
#include "image/keys.h"

namespace zel {

namespace {

// The listing, part by part, each a line at a time.
class Listing : public PartWalk {
 public:
  // The image and the console are held by reference, so both must outlive the listing. The tables
  // are dereferenced here, so they must be present before a Listing is made.
  Listing(const DecodedImage& image, Console& out) : image_(image), t_(*image.tables), out_(out) {}

  void sizes() {
    line("[ sizes ]");
    const TextSizes sizes = text_sizes(t_);
    std::string s;
    // Each pair joins a size word to the TextSizes member that holds its value. An empty s marks
    // the first pair, which gets the indent where later ones get a comma: "  macro_code_size 6,
    // launch_text_size 5".
    for (const auto& [word, member] : kSizeWords)
      s += (s.empty() ? "  " : ", ") + std::string(spec(word).name) + " " + std::to_string(sizes.*member);
    line(s);
  }

  void begin(Kind kind) override {
    switch (kind) {
      case Kind::colours:
        return line("[ *COLOR ]");
      case Kind::others:
        return line("[ *OTHER ]");
      case Kind::keys:
        return line("[ key bindings ]");
      case Kind::macros:
        // The walk has no call for a single record, so the whole stream is printed as this part
        // begins. The macro_label calls that follow add their lines under the heading macro_code
        // ends with.
        return macro_code();
      case Kind::launch:
        return line("[ *EXECNAME ]");
      case Kind::menus:
        line("[ *MENU ]");
        return line("  menu_current " + std::to_string(t_.menu_current) + ", menu_item_count " +
                    std::to_string(t_.menu_item_count));
      case Kind::captions:
        return line("[ *FUNCKEY ]");
      case Kind::drives:
        return line("[ *TREEDIR ]");
    }
  }
  void colour(size_t i, uint16_t value) override { item(kColorItems[i], value); }
  void other(size_t i, uint16_t value) override { item(kOtherItems[i], value); }
  void comment_file(std::string_view name) override { line("  comment file name " + quoted(name)); }
  void key(int modifier, int key, int slot) override {
    std::string s = "    ";
    // The mark fills one column even without a modifier, which keeps the brackets aligned: "     [
    // f1 ]" above "    ^[ c ]".
    s += kModifierMarks[modifier];
    line(s + "[ " + std::string(kKeyNames[key]) + " ]\t" + key_binding_text(t_, slot));
  }
  void macro_label(int index, uint16_t entry) override {
    line("    label " + std::to_string(index) + " at " + std::to_string(entry));
  }
  void launch_entry(int g, int e) override {
    // The tables number the entries of all groups in one run, so group and entry are folded into
    // one index, as walk_parts does for its test.
    line("  group " + std::to_string(g) + " entry " + std::to_string(e) + ": " +
         launch_entry_text(t_, g * kLaunchEntries + e));
  }
  void menu(int m) override { line("  menu " + std::to_string(m) + ": " + menu_header_text(t_, m)); }
  void menu_item(int, int, std::string_view text) override { line("    - " + quoted(text)); }
  void caption(int s, std::string_view text) override {
    line("  bank " + std::to_string(s / kCaptionsPerBank) + " slot " + std::to_string(s % kCaptionsPerBank) + ": " +
         quoted(text));
  }
  // The letter is made a string first, because adding a char to a literal would move the pointer
  // instead of appending.
  void drive(char letter, std::string_view text) override { line("  " + std::string(1, letter) + ": " + quoted(text)); }

 private:
  void line(const std::string& s) { out_.write(s + "\n"); }

  template <typename Item>
  void item(const Item& item, uint16_t value) {
    line("  " + std::string(item.name) + " = " + std::to_string(value) +
         (value == item.default_value ? "  (default)" : ""));
  }

  // The records of the stream, then the entry offsets, a line each.
  void macro_code() {
    line("[ *MACRO: macro_code ]");
    for (const MacroRecord& r : image_.records) {
      std::string s = "  " + std::to_string(r.offset) + ": ";
      // Code 0 marks a label record, which has no command to show. It must be kept from
      // command_text, which would look the code up as a command.
      if (r.code == 0) {
        std::string labels;
        for (int i = 0; i < kMacroEntries; ++i)
          if (t_.macro_entry_offsets[i] == r.offset + 1) labels += " " + std::to_string(i);
        s += labels.empty() ? "label record" : "label" + labels;
      } else {
        s += command_text(r);
      }
      line(s);
    }
    line("  entry offsets:");
  }

  const DecodedImage& image_;
  const Tables& t_;
  Console& out_;
};

}  // namespace

void print_listing(const DecodedImage& image, Console& out) {
  Listing listing(image, out);
  // The sizes belong to no kind of part, so they are written before the walk starts.
  listing.sizes();
  walk_parts(*image.tables, listing);
}

}  // namespace zel
