#include "dump/listing.h"

#include <string>

#include "dump/parts.h"
#include "image/items.h"
#include "image/keys.h"

namespace zel {

namespace {

// The listing, part by part, each a line at a time.
class Listing {
 public:
  Listing(const DecodedImage& image, Console& out) : image_(image), t_(*image.tables), out_(out) {}

  void sizes() {
    line("[ sizes ]");
    const TextSizes sizes = text_sizes(t_);
    std::string s;
    for (const auto& [word, member] : kSizeWords)
      s += (s.empty() ? "  " : ", ") + std::string(spec(word).name) + " " + std::to_string(sizes.*member);
    line(s);
  }

  void settings() {
    items("[ *COLOR ]", kColorItems, t_.color_values);
    items("[ *OTHER ]", kOtherItems, t_.other_values);
    line("  comment file name " + quoted(field_at(t_.comment_file_name, 0, kCommentFileBytes)));
  }

  void key_bindings() {
    line("[ key bindings ]");
    for (int modifier = 0; modifier < kModifierCount; ++modifier) {
      for (int i = 0; i < kKeyCount; ++i) {
        const int key = kKeyListOrder[i];
        const int slot = key_slot(key, modifier);
        if (!key_slot_used(t_, slot)) continue;
        std::string s = "    ";
        s += kModifierMarks[modifier];
        line(s + "[ " + std::string(kKeyNames[key]) + " ]\t" + key_binding_text(t_, slot));
      }
    }
  }

  void macro_code() {
    line("[ *MACRO: macro_code ]");
    for (const MacroRecord& r : image_.records) {
      std::string s = "  " + std::to_string(r.offset) + ": ";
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
    for (int i = 0; i < kMacroEntries; ++i)
      if (t_.macro_entry_offsets[i] != 0)
        line("    label " + std::to_string(i) + " at " + std::to_string(t_.macro_entry_offsets[i]));
  }

  void launch() {
    line("[ *EXECNAME ]");
    for (int g = 0; g < kLaunchGroups; ++g) {
      for (int e = 0; e < kLaunchEntries; ++e) {
        const int entry = g * kLaunchEntries + e;
        if (launch_entry_used(t_, entry))
          line("  group " + std::to_string(g) + " entry " + std::to_string(e) + ": " + launch_entry_text(t_, entry));
      }
    }
  }

  void menus() {
    line("[ *MENU ]");
    line("  menu_current " + std::to_string(t_.menu_current) + ", menu_item_count " +
         std::to_string(t_.menu_item_count));
    for (int m = 0; m < kMenus; ++m) {
      if (t_.menu_title_offsets[m] == 0) continue;
      line("  menu " + std::to_string(m) + ": " + menu_header_text(t_, m));
      for (int i = 0; i < kMenuItems; ++i) {
        uint16_t offset = t_.menu_item_offsets[m * kMenuItems + i];
        if (offset != 0) line("    - " + quoted(text_at(t_.menu_text, t_.menu_text_size, offset)));
      }
    }
  }

  void captions() {
    line("[ *FUNCKEY ]");
    for (int s = 0; s < kCaptionSlots; ++s) {
      const std::string_view c = field_at(t_.funckey_labels, static_cast<size_t>(s), kCaptionBytes);
      if (!c.empty())
        line("  bank " + std::to_string(s / kCaptionsPerBank) + " slot " + std::to_string(s % kCaptionsPerBank) +
             ": " + quoted(c));
    }
  }

  void treedir() {
    line("[ *TREEDIR ]");
    for (int k = 0; k < kTreedirEntries; ++k)
      if (t_.treedir_offsets[k] != 0)
        line("  " + std::string(1, static_cast<char>('A' + k)) + ": " +
             quoted(text_at(t_.treedir_text, t_.treedir_text_size, t_.treedir_offsets[k])));
  }

 private:
  void line(const std::string& s) { out_.write(s + "\n"); }

  template <typename Table, typename Values>
  void items(const char* title, const Table& table, const Values& values) {
    line(title);
    for (size_t i = 0; i < table.size(); ++i)
      line("  " + std::string(table[i].name) + " = " + std::to_string(values[i]) +
           (values[i] == table[i].default_value ? "  (default)" : ""));
  }

  const DecodedImage& image_;
  const Tables& t_;
  Console& out_;
};

}  // namespace

void print_listing(const DecodedImage& image, Console& out) {
  Listing listing(image, out);
  listing.sizes();
  listing.settings();
  listing.key_bindings();
  listing.macro_code();
  listing.launch();
  listing.menus();
  listing.captions();
  listing.treedir();
}

}  // namespace zel
