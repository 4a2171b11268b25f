// SPDX-License-Identifier: MIT
#include "lsp/features.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/charset.h"
#include "base/console.h"
#include "base/files.h"
#include "base/sjis.h"
#include "compile/suggestion.h"
#include "image/items.h"
#include "image/keys.h"
#include "image/macro_commands.h"
#include "reader/header_names.h"

namespace zel::lsp {

namespace {

// These are compared with the section numbers that the outline gives in section_at and
// ItemSetting, so they have to follow its numbering.
constexpr int kColorSection = 0, kOtherSection = 1, kMacroSection = 2, kExecnameSection = 3;

// The protocol's kinds of completion items and symbols.
constexpr int kItemFunction = 3, kItemVariable = 6, kItemProperty = 10, kItemKeyword = 14, kItemFile = 17,
              kItemReference = 18, kItemEnumMember = 20, kItemModule = 9;
constexpr int kSymbolNamespace = 3, kSymbolFunction = 12, kSymbolKey = 20, kSymbolEvent = 24, kSymbolModule = 2;

// A lead byte at the very end of the text counts as one byte, so loops that advance by this size
// never step past the end.
size_t char_size(std::string_view sjis, size_t i) {
  return is_lead_byte(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
}

// The key must not be negative, as it indexes kKeyNames; callers test for that first. Modifier 0
// adds no mark.
std::string key_spec_text(int key, int modifier) {
  std::string text;
  if (modifier > 0) text += kModifierMarks[static_cast<size_t>(modifier)];
  return text + "[" + std::string(kKeyNames[static_cast<size_t>(key)]) + "]";
}

// Returns a pointer into the table itself, so two spellings of one item that differ only in case
// give the same pointer; hover_of_word relies on this to compare settings.
template <size_t N>
const Item* find_item(const std::array<Item, N>& items, std::string_view name) {
  for (const Item& i : items)
    if (equal_ignoring_case(i.name, name)) return &i;
  return nullptr;
}

// The label is converted from Shift_JIS here, while the detail must be UTF-8 already, as text()
// and shown_place() deliver it.
json completion_item(std::string label, int kind, std::string detail = {}) {
  json item = {{"label", utf8_of(label)}, {"kind", kind}};
  if (!detail.empty()) item["detail"] = std::move(detail);
  return item;
}

}  // namespace

// Outline columns are Shift_JIS bytes; the client counts UTF-8 bytes or, otherwise, one unit per
// character. For 'a', a two-byte kana and 'b', byte 3 is column 2 in units and column 4 in UTF-8,
// where the kana takes three bytes. A byte past the end counts as the end.
size_t client_column(std::string_view sjis_line, size_t byte, bool utf8) {
  byte = std::min(byte, sjis_line.size());
  if (utf8) return utf8_of(sjis_line.substr(0, byte)).size();
  size_t units = 0;
  for (size_t i = 0; i < byte; ++units) i += char_size(sjis_line, i);
  return units;
}

// The inverse of client_column. A column inside a character goes back to its start: in 'a' plus a
// kana, UTF-8 column 3 gives byte 1, because 1 + 3 exceeds 3, while column 4 gives byte 3. A
// column past the end gives the line's length.
size_t byte_of_client_column(std::string_view sjis_line, size_t column, bool utf8) {
  size_t i = 0;
  for (size_t units = 0; i < sjis_line.size();) {
    const size_t n = char_size(sjis_line, i);
    const size_t width = utf8 ? utf8_of(sjis_line.substr(i, n)).size() : 1;
    if (units + width > column) break;
    units += width;
    i += n;
  }
  return i;
}

// The path is normalized by its text alone, so "a/../b" becomes "b" but symbolic links are not
// resolved.
std::string uri_of_file(std::string_view file) {
  return uri_of_path(std::filesystem::absolute(std::string(file)).lexically_normal().string());
}

// Resolves the includes once, up front. includes_ runs parallel to outline.names, and an entry
// stays empty for other kinds of names and for files that could not be opened; definition() and
// document_links() depend on that indexing.
Features::Features(const Outline& outline, bool utf8, FileOpener& opener, Lang lang)
    : outline_(outline), utf8_(utf8), lang_(lang), includes_(outline.names.size()) {
  for (size_t i = 0; i < outline.names.size(); ++i)
    if (const NameUse& n = outline.names[i]; n.kind == NameKind::include) {
      const std::string including = outline.files[static_cast<size_t>(n.at.file)].path;
      const OpenedFile opened = opener.open(n.name, &including);
      if (opened.bytes) includes_[i] = opened.path;
    }
}

std::optional<Place> Features::place_of(const std::string& path, const json& position) const {
  const int file = outline_.file_index(path);
  if (file < 0 || !position.is_object()) return std::nullopt;
  const int32_t line = position.value("line", 0) + 1;
  const size_t column = position.value("character", 0);
  return Place{file, line, static_cast<uint32_t>(byte_of_client_column(outline_.line(file, line), column, utf8_))};
}

json Features::range(const NamePlace& at) const {
  const std::string_view line = outline_.line(at.file, at.line);
  const int l = at.line > 0 ? at.line - 1 : 0;
  return {{"start", {{"line", l}, {"character", client_column(line, at.begin, utf8_)}}},
          {"end", {{"line", l}, {"character", client_column(line, at.end, utf8_)}}}};
}

json Features::location(const NamePlace& at) const {
  return {{"uri", uri_of_file(outline_.files[static_cast<size_t>(at.file)].path)}, {"range", range(at)}};
}

std::string Features::shown_place(const NamePlace& at) const {
  const std::filesystem::path main = outline_.files.front().path;
  const std::string file =
      std::filesystem::path(outline_.files[static_cast<size_t>(at.file)].path).lexically_relative(main.parent_path());
  return file + ":" + std::to_string(at.line);
}

const NameUse* Features::name_at(const Place& at) const { return outline_.name_at(at.file, at.line, at.byte); }

}  // namespace zel::lsp

namespace zel::lsp {

namespace {

json markdown(const std::string& text) { return {{"contents", {{"kind", "markdown"}, {"value", text}}}}; }

// The end counts as inside, so a cursor standing right behind the last character still finds the
// word. Where two spans touch, the one earlier in the caller's list wins.
bool within(const NamePlace& p, const Place& at) {
  return p.file == at.file && p.line == at.line && p.begin <= at.byte && at.byte <= p.end;
}

}  // namespace

// The message is converted to UTF-8 before the arguments go in, as they would be garbled by a
// second conversion. Surplus arguments are dropped, and a %s without an argument stays in the
// text.
std::string Features::text(Text t, std::initializer_list<std::string> args) const {
  std::string out = utf8_of(sjis(t, lang_));
  // Each %s in turn, the arguments in UTF-8 already (and never searched).
  size_t from = 0;
  for (const std::string& arg : args) {
    const size_t at = out.find("%s", from);
    if (at == std::string::npos) break;
    out.replace(at, 2, arg);
    // Skips the inserted argument: filling "%s: %s" with "a%s" and "b" continues at position 3 and
    // gives "a%s: b".
    from = at + arg.size();
  }
  return out;
}

std::string Features::kind_text(NameKind kind) const {
  switch (kind) {
    case NameKind::macro_label: return text(Text::kKindMacroLabel, {});
    case NameKind::menu_label: return text(Text::kKindMenuLabel, {});
    case NameKind::launch_label: return text(Text::kKindLaunchLabel, {});
    case NameKind::def: return text(Text::kKindDef, {});
    case NameKind::string: return text(Text::kKindString, {});
    case NameKind::include: break;
  }
  return "#include";
}

// The definition is looked up by kind and name, so hovering a use shows the same text as hovering
// the definition. Includes return early because they name a file and have no definition to find.
// What follows the first sentence depends on the kind: keys and help, the body, or the values.
json Features::hover_of_name(const NameUse& name) const {
  const NameUse* def = outline_.definition(name.kind, name.name);
  const std::string shown = utf8_of(name.name);
  if (name.kind == NameKind::include) return markdown(text(Text::kHoverInclude, {shown}));
  if (!def) return markdown(text(Text::kHoverUndefined, {shown, kind_text(name.kind)}));
  std::string out = text(Text::kHoverDefined, {shown, kind_text(name.kind), shown_place(def->at)});
  if (name.kind == NameKind::macro_label) {
    std::string keys, help;
    for (const KeySpec& k : outline_.keys)
      if (k.label == name.name && k.key >= 0) keys += (keys.empty() ? "" : ", ") + key_spec_text(k.key, k.modifier);
    // Only the first help text found for the label is shown; later ones are passed over once
    // `help` is filled.
    for (const LabelLine& l : outline_.label_lines)
      if (l.label == name.name && l.has_help && help.empty()) help = utf8_of(l.help);
    if (!keys.empty()) out += text(Text::kHoverKeys, {keys});
    if (!help.empty()) out += text(Text::kHoverHelp, {help});
  } else if (name.kind == NameKind::def) {
    for (const FoldBlock& f : outline_.folds)
      if (f.kind == FoldBlock::body && f.file == def->at.file && f.first == def->at.line) {
        out += "\n\n```\n";
        for (int32_t l = f.first + 1; l < f.last; ++l) out += utf8_of(outline_.line(f.file, l)) + "\n";
        out += "```";
      }
  } else if (name.kind == NameKind::string) {
    // A value is stored with a place, not a name, so the name is recovered from the outline at
    // that place. A string given several values lists each one with its own place.
    for (const auto& [at, value] : outline_.string_values)
      if (const NameUse* defined = outline_.name_at(at.file, at.line, at.begin); defined && defined->name == name.name)
        out += text(Text::kHoverValue, {shown_place(at), utf8_of(value)});
  }
  return markdown(out);
}

// Commands, key specs and item settings are tried in this order, and the first span that holds the
// cursor decides. No match gives nullopt, which hover() turns into null.
std::optional<json> Features::hover_of_word(const Place& at) const {
  for (const CommandUse& c : outline_.commands)
    if (within(c.at, at) && c.code > 0) {
      // Indexed by the numeric value of reference_of's result, so the order must follow the
      // Reference enumerators.
      static constexpr Text kArguments[] = {Text::kArgumentText, Text::kArgumentMacroLabel, Text::kArgumentMenuLabel,
                                            Text::kArgumentLaunchLabel};
      return markdown(text(Text::kHoverCommand, {std::string(kMacroCommands[static_cast<size_t>(c.code)]),
                                                 std::to_string(c.code),
                                                 text(kArguments[static_cast<int>(reference_of(c.code))], {})}));
    }
  for (const KeySpec& k : outline_.keys)
    if (within(k.at, at)) {
      // A negative key marks a spec whose key was not recognized; it has to leave here, before the
      // number is used as an index.
      if (k.key < 0) return markdown(text(Text::kHoverNoKey, {}));
      static constexpr Text kModifiers[] = {Text::kModifierNone, Text::kModifierOne, Text::kModifierTwo,
                                            Text::kModifierThree};
      std::string bound;
      // Collects the label of each spec with the same key and modifier, the hovered one included,
      // so a key bound twice shows both labels.
      for (const KeySpec& o : outline_.keys)
        if (o.key == k.key && o.modifier == k.modifier) bound += (bound.empty() ? "`" : ", `") + utf8_of(o.label) + "`";
      return markdown(text(Text::kHoverKey, {key_spec_text(k.key, k.modifier), std::to_string(k.key),
                                             text(kModifiers[static_cast<size_t>(k.modifier)], {}),
                                             std::to_string(key_slot(k.key, k.modifier)), bound}));
    }
  // The section picks the table, since the color items and the other items are kept in separate
  // lists.
  auto item_of = [](const ItemSetting& s) {
    return s.section == kColorSection ? find_item(kColorItems, s.item) : find_item(kOtherItems, s.item);
  };
  for (const ItemSetting& i : outline_.items)
    if (within(i.at, at)) {
      const Item* item = item_of(i);
      const std::string section = i.section == kColorSection ? "*COLOR" : "*OTHER";
      if (!item) return markdown(text(Text::kHoverNoItem, {section}));
      std::string value;
      // Each match overwrites the one before, so the last setting in the outline is shown even
      // when the cursor is on an earlier one. Comparing table pointers makes spellings that differ
      // in case count as one item.
      for (const ItemSetting& o : outline_.items)
        if (o.section == i.section && item_of(o) == item) value = o.value;
      return markdown(text(Text::kHoverItem, {std::string(item->name), section, std::to_string(item->default_value),
                                              utf8_of(value)}));
    }
  return std::nullopt;
}

// Names are tried before words, so a label that is also part of a key spec or command is explained
// as a name.
json Features::hover(const Place& at) const {
  if (const NameUse* name = name_at(at)) return hover_of_name(*name);
  if (std::optional<json> word = hover_of_word(at)) return *word;
  return nullptr;
}

// A name defined more than once is offered once, with the place of its first definition. The
// insertion into `seen` comes last in the test, so a mere use or a name of another kind does not
// block the definition.
json Features::names_of_kind(NameKind kind, int item_kind) const {
  json items = json::array();
  std::set<std::string> seen;
  for (const NameUse& n : outline_.names)
    if (n.definition && n.kind == kind && seen.insert(n.name).second)
      items.push_back(completion_item(n.name, item_kind, kind_text(kind) + " " + shown_place(n.at)));
  return items;
}

// A line starting with '>' holds key specs; any other is taken as a command, then a comma and its
// argument. `typed` ends at the cursor, so the absence of a comma means the command's name is
// still being written.
json Features::macro_completion(std::string_view typed) const {
  json items = json::array();
  if (typed.starts_with('>')) {
    // A key's name inside an open bracket of the key specs.
    const size_t open = typed.find_last_of("[(");
    // Offers key names only while the last bracket is open: ">[A],[" has an opening bracket at 5
    // with nothing closing it, but in ">[A]" the one at 1 is closed at 3, so the list stays empty.
    if (open != std::string_view::npos && typed.find_first_of("])", open) == std::string_view::npos &&
        typed.find('%') == std::string_view::npos)
      for (std::string_view n : kKeyNames)
        if (!n.empty())
          items.push_back(completion_item(std::string(n), kItemEnumMember, text(Text::kDetailKey, {})));
    return items;
  }
  const size_t comma = typed.find(',');
  if (comma == std::string_view::npos) {
    // Starts at 1 because code 0 is no command; the index is the code shown in the detail.
    for (size_t c = 1; c < kMacroCommands.size(); ++c)
      items.push_back(completion_item(std::string(kMacroCommands[c]), kItemFunction, text(Text::kDetailCommand, {std::to_string(c)})));
    return items;
  }
  // What follows the comma is chosen by the kind of label the command refers to. The break for
  // Reference::none leaves only the switch, and an unknown command or one without a reference ends
  // with an empty list.
  for (size_t c = 1; c < kMacroCommands.size(); ++c)
    if (kMacroCommands[c] == typed.substr(0, comma)) switch (reference_of(static_cast<int>(c))) {
        case Reference::macro_last_field: return names_of_kind(NameKind::macro_label, kItemReference);
        case Reference::menu_whole: return names_of_kind(NameKind::menu_label, kItemReference);
        case Reference::launch_whole: return names_of_kind(NameKind::launch_label, kItemReference);
        case Reference::none: break;
      }
  return items;
}

// Decides from the text between the line's indentation and the cursor; what stands behind the
// cursor is ignored. The order of the tests matters: an open apostrophe wins over everything, then
// the line's first character, and only then the section the line is in.
json Features::completion(const Place& at, const std::vector<std::string>& files_beside) const {
  const std::string_view line = outline_.line(at.file, at.line);
  const std::string_view before = line.substr(0, std::min<size_t>(at.byte, line.size()));
  const size_t start = before.find_first_not_of(" \t");
  // A blank line gives an empty view, which passes all the tests on the first character and is
  // decided by the section alone.
  const std::string_view typed = start == std::string_view::npos ? std::string_view() : before.substr(start);
  json items = json::array();
  auto table = [&](auto names, int kind, std::string detail) {
    for (std::string_view n : names)
      if (!n.empty()) items.push_back(completion_item(std::string(n), kind, detail));
  };
  // An apostrophe left open: a #string's name.
  if (std::count(typed.begin(), typed.end(), '\'') % 2 == 1) return names_of_kind(NameKind::string, kItemVariable);
  if (typed.starts_with('*') && typed.find(',') == std::string_view::npos) {
    table(kSectionNames, kItemModule, text(Text::kDetailSection, {}));
    return items;
  }
  if (typed.starts_with('#') && typed.find(',') == std::string_view::npos) {
    table(kDirectiveNames, kItemKeyword, text(Text::kDetailDirective, {}));
    return items;
  }
  // Reached only once a comma is typed, because the test above has already taken directives
  // without one.
  if (typed.starts_with("#include,") || typed.starts_with("#INCLUDE,")) {
    for (const std::string& f : files_beside) items.push_back(completion_item(f, kItemFile, text(Text::kDetailFile, {})));
    return items;
  }
  if (typed.starts_with('%')) return names_of_kind(NameKind::def, kItemFunction);
  const int section = outline_.section_at(at.file, at.line);
  if (section == kMacroSection) return macro_completion(typed);
  // Labels are offered after a '>' that follows the first '=': "-x=a>" has them at 2 and 4.
  // Without '=' the inner find gives npos, and a search from there finds nothing.
  if (section == kExecnameSection && typed.starts_with('-') && typed.find(">", typed.find('=')) != std::string_view::npos)
    return names_of_kind(NameKind::macro_label, kItemReference);
  // Item names fit only left of the '='; once it is typed, the list stays empty.
  if ((section == kColorSection || section == kOtherSection) && typed.find('=') == std::string_view::npos) {
    auto add = [&](const auto& list) {
      for (const Item& i : list)
        items.push_back(completion_item(std::string(i.name), kItemProperty, text(Text::kDetailDefault, {std::to_string(i.default_value)})));
    };
    if (section == kColorSection) add(kColorItems); else add(kOtherItems);
  }
  return items;
}

json Features::definition(const Place& at) const {
  const NameUse* name = name_at(at);
  if (!name) return nullptr;
  if (name->kind == NameKind::include) {
    // The index comes from pointer subtraction, which is valid only because name_at returns a
    // pointer into outline_.names itself.
    const std::string& path = includes_[static_cast<size_t>(name - outline_.names.data())];
    if (path.empty()) return nullptr;
    // An include leads to the very start of its file, as an empty range.
    return json{{"uri", uri_of_file(path)},
                {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}}};
  }
  const NameUse* def = outline_.definition(name->kind, name->name);
  return def ? location(def->at) : json(nullptr);
}

// Matches kind as well as name, so a menu label and a macro label of the same name stay apart.
// Unlike definition(), it answers with an empty array, not null, when there is nothing to list.
json Features::references(const Place& at, bool with_definition) const {
  json out = json::array();
  const NameUse* name = name_at(at);
  if (!name || name->kind == NameKind::include) return out;
  for (const NameUse& n : outline_.names)
    if (n.kind == name->kind && n.name == name->name && (with_definition || !n.definition)) out.push_back(location(n.at));
  return out;
}

}  // namespace zel::lsp

namespace zel::lsp {

// Includes are refused because their text is a file's name, and changing it would not rename the
// file.
json Features::rename_range(const Place& at) const {
  const NameUse* name = name_at(at);
  if (!name || name->kind == NameKind::include) return nullptr;
  return {{"range", range(name->at)}, {"placeholder", utf8_of(name->name)}};
}

// The first check that fails sets `refusal` and returns null, so no partial edit goes out. On
// success `refusal` is left untouched.
json Features::rename(const Place& at, const std::string& new_name_utf8, std::string& refusal) const {
  const NameUse* name = name_at(at);
  if (!name || name->kind == NameKind::include) {
    refusal = text(Text::kRenameNothing, {});
    return nullptr;
  }
  // Outline names are Shift_JIS, so the length, the characters and the clash are checked on the
  // converted name, while the edits carry the client's UTF-8 text unchanged.
  std::string new_name;
  Utf8ToSjis to_sjis;
  if (!to_sjis.convert(new_name_utf8, new_name)) {
    refusal = text(Text::kRenameCharset, {});
    return nullptr;
  }
  static constexpr size_t kNameLimit = 20;
  // The limit counts Shift_JIS bytes, not characters: ten two-byte characters just fit, and eleven
  // make 22 bytes and are refused.
  if (new_name.empty() || new_name.size() > kNameLimit) {
    refusal = text(Text::kRenameLength, {});
    return nullptr;
  }
  // A plain byte search works in Shift_JIS here: second bytes start at 0x40 and all these
  // characters lie below it, so none is found inside a two-byte character.
  if (new_name.find_first_of(" \t,:;=\"'%") != std::string::npos) {
    refusal = text(Text::kRenameBytes, {});
    return nullptr;
  }
  // Only a definition of the same kind is a clash; names of different kinds may be equal.
  if (outline_.definition(name->kind, new_name)) {
    refusal = text(Text::kRenameTaken, {new_name_utf8});
    return nullptr;
  }
  json changes = json::object();
  for (const NameUse& n : outline_.names)
    if (n.kind == name->kind && n.name == name->name) {
      const std::string uri = uri_of_file(outline_.files[static_cast<size_t>(n.at.file)].path);
      // Edits are grouped by file, as a name can be used across includes; the first access to a
      // URI creates a null entry that push_back turns into an array.
      changes[uri].push_back({{"range", range(n.at)}, {"newText", new_name_utf8}});
    }
  return {{"changes", changes}};
}

// Builds a tree two levels deep: sections with the labels defined in them as children, and
// #define-like bodies beside them at the top. Conditional blocks are left out here, though
// folding_ranges() keeps them.
json Features::document_symbols(int file) const {
  json symbols = json::array();
  auto symbol = [&](const std::string& name, int kind, const NamePlace& at, int32_t last) {
    NamePlace whole{at.file, at.line, 0, static_cast<uint32_t>(outline_.line(at.file, last).size())};
    json r = range(whole);
    r["start"]["character"] = 0;
    r["end"]["line"] = last - 1;
    return json{{"name", utf8_of(name)}, {"kind", kind}, {"range", r}, {"selectionRange", range(at)},
                {"children", json::array()}};
  };
  for (const FoldBlock& f : outline_.folds) {
    if (f.file != file || f.kind == FoldBlock::conditional) continue;
    const NamePlace head{file, f.first, 0, static_cast<uint32_t>(outline_.line(file, f.first).size())};
    if (f.kind == FoldBlock::body) {
      symbols.push_back(symbol(f.name, kSymbolFunction, head, f.last));
      continue;
    }
    // The larger of the two lines is taken so that a block whose last line lies before its first
    // does not get a range running backwards.
    json section = symbol(f.name, kSymbolNamespace, head, std::max(f.first, f.last));
    for (const NameUse& n : outline_.names)
      if (n.definition && n.at.file == file && f.first <= n.at.line && n.at.line <= f.last &&
          (n.kind == NameKind::macro_label || n.kind == NameKind::menu_label || n.kind == NameKind::launch_label)) {
        const int kind = n.kind == NameKind::macro_label ? kSymbolEvent
                         : n.kind == NameKind::menu_label ? kSymbolKey : kSymbolModule;
        section["children"].push_back(symbol(n.name, kind, n.at, n.at.line));
      }
    symbols.push_back(std::move(section));
  }
  return symbols;
}

// An include that could not be opened gets no link, as there is no path to lead to.
json Features::document_links(int file) const {
  json links = json::array();
  for (size_t i = 0; i < outline_.names.size(); ++i)
    if (const NameUse& n = outline_.names[i]; n.kind == NameKind::include && n.at.file == file && !includes_[i].empty())
      links.push_back({{"range", range(n.at)}, {"target", uri_of_file(includes_[i])}});
  return links;
}

json Features::folding_ranges(int file) const {
  json ranges = json::array();
  for (const FoldBlock& f : outline_.folds)
    if (f.file == file && f.last > f.first)
      ranges.push_back({{"startLine", f.first - 1}, {"endLine", f.last - 1}, {"kind", "region"}});
  return ranges;
}

// Works from the diagnostics the client sends back: one with a suggestion in its data becomes a
// quick fix that replaces the diagnostic's own range. Anything but an array gives an empty list.
json Features::code_actions(const std::string& uri, const json& diagnostics) const {
  json actions = json::array();
  if (!diagnostics.is_array()) return actions;
  for (const json& d : diagnostics) {
    // A diagnostic without data yields an empty object, so it takes the same way out as one whose
    // data has no suggestion.
    const json data = d.value("data", json::object());
    if (!data.is_object() || !data.contains("suggestion")) continue;
    const std::string suggestion = data["suggestion"];
    json edit = {{"changes", {{uri, json::array({{{"range", d["range"]}, {"newText", suggestion}}})}}}};
    actions.push_back({{"title", "Did you mean '" + suggestion + "'?"},
                       {"kind", "quickfix"},
                       {"diagnostics", json::array({d})},
                       {"isPreferred", true},
                       {"edit", std::move(edit)}});
  }
  return actions;
}


}  // namespace zel::lsp
