#include "dump/spelling.h"

#include <array>
#include <cstdint>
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
int step(uint8_t s, unsigned char r, uint8_t& next) {
  if (r == ';' || r == 0 || r == '\r' || r == '\n' || r == 0x1a) return kRefused;
  if (r == '\'' && !(s & kSubstProtected)) return kRefused;
  if (r == ':' && !(s & kSplitQuoted)) return kRefused;
  next = s & (kCleanQuoted | kSplitQuoted);
  // The substitution: an unprotected backslash protects the byte behind it.
  if (r == '\\' && !(s & kSubstProtected)) next |= kSubstProtected;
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

}  // namespace

std::optional<std::string> spelling_of(std::string_view text) {
  // The shortest path over (bytes of the text made, state), one line byte
  // a step: the text's next byte, a quote or a backslash.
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
      const int out = step(state, r, next);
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
      if (now == n && (next & ~kHarmlessAtEnd) == 0) {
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

}  // namespace zel
