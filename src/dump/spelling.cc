// SPDX-License-Identifier: MIT
#include "dump/spelling.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/sjis.h"

namespace zel {

namespace {

// What the three walks of a line know at a byte of it: the substitution of
// #string references, the split into statements and the cleaning, each
// with its own idea of quotes and escapes (see reader/lexical.cc and
// reader/string_vars.cc, whose rules these follow byte by byte).
enum : uint8_t {
  kCleanQuoted = 1,      // the cleaning is inside double quotes
  kCleanEscaped = 2,     // the byte is the second of an escape pair
  kBehindPair = 4,       // the byte follows an escape pair: a backslash here is copied
  kSplitQuoted = 8,      // the split is inside double quotes
  kSplitEscaped = 16,    // a backslash before keeps the byte from toggling the split's quotes
  kSubstProtected = 32,  // a backslash before keeps an apostrophe from opening a reference
  kSecondByte = 64,      // the byte is the second of a double-byte character
};
constexpr int kStates = 128;
// The spelling may end with these set: what follows is a separator (an
// ASCII byte other than a quote or a backslash) or the line's end, to
// which they mean nothing.
constexpr uint8_t kHarmlessAtEnd = kBehindPair | kSecondByte | kSplitEscaped | kSubstProtected;

constexpr int kNoOutput = -1, kRefused = -2;

// One byte `r` of the line through the three walks: the next state and the
// byte the cleaning keeps (kNoOutput), or kRefused where the byte would open
// a reference, split the statement or end the line.
// `substituted`: the byte is one of the line as written, which the
// substitution reads; else one of a #string value, which it does not.
int step(uint8_t s, unsigned char r, uint8_t& next, bool substituted) {
  if (r == ';' || r == 0 || r == '\r' || r == '\n' || r == 0x1a) return kRefused;
  if (substituted && r == '\'' && !(s & kSubstProtected)) return kRefused;
  if (r == ':' && !(s & kSplitQuoted)) return kRefused;
  next = s & (kCleanQuoted | kSplitQuoted);
  // The substitution: an unprotected backslash protects the byte behind it.
  if (substituted && r == '\\' && !(s & kSubstProtected)) next |= kSubstProtected;
  // The split: an unescaped quote toggles, an unescaped backslash escapes.
  if (!(s & kSplitEscaped)) {
    if (r == '"') next ^= kSplitQuoted;
    if (r == '\\') next |= kSplitEscaped;
  }
  // The characters: a lead byte at a character's start makes a second byte.
  if (!(s & kSecondByte) && is_lead_byte(r)) next |= kSecondByte;
  // The cleaning.
  if (s & kCleanEscaped) next |= kBehindPair;
  if (r == '=' || r == ':') return r;
  if (r == ' ' || r == '\t') return (s & kCleanQuoted) ? r : kNoOutput;
  if (r != '"' && r != '\\') return r;
  if (s & kCleanEscaped) return r;
  if (r == '\\' && (s & kBehindPair)) return r;
  if (r == '"') {
    next ^= kCleanQuoted;
    return kNoOutput;
  }
  if ((s & kCleanQuoted) && !(s & kSecondByte)) {
    next |= kCleanEscaped;
    return kNoOutput;
  }
  return r;
}


// The shortest path over (bytes of the text made, state), one byte a
// step: the text's next byte, a quote or a backslash; it must end in a
// state with no bits but `harmless`.
std::optional<std::string> shortest(std::string_view text, bool substituted, uint8_t harmless) {
  const size_t n = text.size();
  if (n == 0) return std::string();
  const size_t nodes = (n + 1) * kStates;
  struct From {
    int32_t node = -1;
    char byte = 0;
  };
  std::vector<From> from(nodes);
  std::vector<bool> seen(nodes, false);
  std::vector<int32_t> queue{0};
  seen[0] = true;
  int32_t goal = -1;
  for (size_t head = 0; head < queue.size() && goal < 0; ++head) {
    const int32_t node = queue[head];
    const size_t made = static_cast<size_t>(node) / kStates;
    const uint8_t state = static_cast<uint8_t>(node % kStates);
    const std::array<unsigned char, 3> candidates = {
        made < n ? static_cast<unsigned char>(text[made]) : static_cast<unsigned char>('"'),
        static_cast<unsigned char>('"'), static_cast<unsigned char>('\\')};
    for (const unsigned char r : candidates) {
      uint8_t next = 0;
      const int out = step(state, r, next, substituted);
      if (out == kRefused) continue;
      size_t now = made;
      if (out != kNoOutput) {
        if (made == n || out != static_cast<unsigned char>(text[made])) continue;
        ++now;
      }
      const int32_t to = static_cast<int32_t>(now * kStates + next);
      if (seen[static_cast<size_t>(to)]) continue;
      seen[static_cast<size_t>(to)] = true;
      from[static_cast<size_t>(to)] = {node, static_cast<char>(r)};
      queue.push_back(to);
      if (now == n && (next & ~harmless) == 0) {
        goal = to;
        break;
      }
    }
  }
  if (goal < 0) return std::nullopt;
  std::string spelt;
  for (int32_t node = goal; node != 0; node = from[static_cast<size_t>(node)].node)
    spelt.insert(spelt.begin(), from[static_cast<size_t>(node)].byte);
  return spelt;
}

// The #string line that defines `name` as `value` (the bytes its
// substitution must leave): an apostrophe that no backslash protects is
// written behind a reference to the empty `empty`, whose next byte opens
// no reference. Sets `uses_empty` where it does.
std::string definition_of(const std::string& name, std::string_view value, const std::string& empty,
                          bool& uses_empty) {
  std::string line = "#string," + name + "=";
  enum { normal, protected_by_backslash, behind_reference } state = normal;
  for (const char c : value) {
    if (c == '\'' && state == normal) {
      line += "'" + empty + "''";
      uses_empty = true;
      state = normal;
      continue;
    }
    line += c;
    state = c == '\\' && state != protected_by_backslash ? protected_by_backslash : normal;
  }
  return line;
}

}  // namespace

std::optional<std::string> spelling_of(std::string_view text) { return shortest(text, true, kHarmlessAtEnd); }

std::optional<SpeltLine> spell_line(std::string_view prefix, std::string_view text,
                                    const std::function<std::string()>& new_name, const std::string& empty) {
  constexpr size_t kLimit = 256;  // the longest line the reader keeps
  constexpr size_t kValueLimit = 199;
  // At the line's end a quote may stay open: nothing follows that it
  // could change. A spelling that closes its quotes comes first.
  constexpr uint8_t kOpenAtLineEnd = kHarmlessAtEnd | kCleanQuoted | kSplitQuoted;
  for (const uint8_t harmless : {kHarmlessAtEnd, kOpenAtLineEnd})
    if (const std::optional<std::string> spelt = shortest(text, true, harmless);
        spelt && prefix.size() + spelt->size() <= kLimit)
      return SpeltLine{std::string(prefix) + *spelt, {}};
  // The text's pieces as #string values, each spelt for the split and the
  // cleaning alone (the substitution does not read a value) and ending
  // where the walks began, so that a blank between two references, which
  // the cleaning drops, joins them; the longest piece that fits a value
  // and its line each time.
  SpeltLine result{std::string(prefix), {}};
  size_t substituted = prefix.size();
  bool uses_empty = false;
  std::vector<bool> starts(text.size() + 1, false);
  for (size_t k = 0; k < text.size(); k += is_lead_byte(static_cast<unsigned char>(text[k])) ? 2 : 1) starts[k] = true;
  starts[text.size()] = true;
  for (size_t at = 0; at < text.size();) {
    std::string value, definition, name = new_name();
    size_t taken = 0;
    bool piece_uses_empty = false;
    for (size_t end = at + 1; end <= text.size(); ++end) {
      if (!starts[end]) continue;  // pieces end at a character's end
      const std::optional<std::string> piece =
          shortest(text.substr(at, end - at), false, end == text.size() ? kOpenAtLineEnd : 0);
      if (!piece || piece->size() > kValueLimit) break;
      bool empty_used = false;
      std::string line = definition_of(name, *piece, empty, empty_used);
      if (line.size() > kLimit) break;
      value = *piece, definition = line, taken = end - at, piece_uses_empty = empty_used;
    }
    if (taken == 0) return std::nullopt;
    uses_empty = uses_empty || piece_uses_empty;
    result.line += (at ? " '" : "'") + name + "'";
    substituted += value.size() + (at ? 1 : 0);
    result.definitions.push_back(definition);
    at += taken;
  }
  if (result.line.size() > kLimit || substituted > kLimit) return std::nullopt;
  if (uses_empty) result.definitions.insert(result.definitions.begin(), "#string," + empty + "=");
  return result;
}

}  // namespace zel
