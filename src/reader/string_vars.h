// SPDX-License-Identifier: MIT
// #string variables: the registry, their values, and the substitution of
// 'name' references in every line the reader reads.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/name_uses.h"
#include "base/diagnostics.h"
#include "base/name_registry.h"
#include "base/text_buffer.h"
#include "reader/lexical.h"

namespace zel {

// Where the references of a substituted line lay: for each, its bytes in
// the line (from the opening "'" to the closing one) and those of its value
// in the result, so that a word of the result is found in the line as read.
// Made only when a report asks (StringRegistry::reference_spans): the
// substitution of every line need not keep them.
struct ReferenceSpans {
  struct Span {
    uint16_t line_begin, line_end, out_begin, out_end;
  };
  std::array<Span, kLineLimit / 2 + 1> spans;  // a reference takes a byte of the line at least
  size_t count = 0;
  // The byte of the line that holds the result's byte `at`: for a byte of
  // a value, the reference's first byte, or (`end`) the byte behind it.
  size_t line_offset(size_t at, bool end) const;
};

class StringRegistry {
 public:
  static constexpr int kCapacity = 500;
  static constexpr size_t kValueLimit = 199;

  StringRegistry() : names_(kCapacity) {}

  // Pass 1's #string: `argument` is the raw text behind the directive's ','.
  // The name (blanks and quotes removed) is in front of the first '=', the
  // value, exactly as written, behind it. Reports error 10 without '=', 36
  // when a new name finds the registry full, 37 for a value too long; those
  // define nothing. `argument` has 16 readable bytes behind it.
  void define(std::string_view argument, Diagnostics& diag);

  int count() const { return names_.count(); }

  // The value of `name`, or none. Reports error 19 for a name too long.
  std::optional<std::string_view> find(std::string_view name, Diagnostics& diag) const;

  // The line to split: `line` with every 'name' reference replaced by its
  // value, ended at its first ';'. The character behind a backslash, and
  // behind a reference, opens no reference and ends nothing. A result longer
  // than kLineLimit reports error 38 and is cut there. The result is
  // written to `out`, unless the line holds no "'": then it is `line`
  // itself, its ';' left for the split to end it at. With
  // `warn_unknown`, a reference to no #string gives W-unknown-string.
  // `line` has 16 readable bytes behind it, and so has the result. Where
  // the result is not `line` itself, `from` (if given) gets `line` and the
  // registry's generation.
  struct Substituted {
    std::string_view line;
    uint32_t generation = 0;
  };
  std::string_view substitute(std::string_view line, PaddedLine& out, Diagnostics& diag,
                              bool warn_unknown = false, Substituted* from = nullptr) const {
    return substitute_into<false>(line, out, diag, warn_unknown, from, nullptr);
  }
  // Where the references of `line` lay in its substitution, as substitute
  // takes them with the values defined now; nothing is reported.
  ReferenceSpans reference_spans(std::string_view line) const;
  // Changes with every #string defined: spans of a line substituted in
  // another generation may be another's.
  uint32_t generation() const { return generation_; }
  // Which variables are referenced, kept where W-unused-string is asked for.
  void track_uses(bool on) { uses_ = NameUses(on); }
  const NameUses& uses() const {
    for (int slot = 0; slot < count(); ++slot)
      if (values_[static_cast<size_t>(slot)].referenced) uses_.named(slot);
    return uses_;
  }

  // What a line's references can bring in: the line's size, its count of
  // "'", and whether a name between a "'" and the next (or the line's end)
  // is longer than kNameLimit. Those of several lines add up as the most of
  // each.
  struct References {
    // A line is at most kLineLimit bytes: small, as a body keeps them.
    uint16_t size = 0, quotes = 0;
    bool long_name = false;
    void add(const References& r) {
      size = std::max(size, r.size);
      quotes = std::max(quotes, r.quotes);
      long_name = long_name || r.long_name;
    }
  };
  // Those of `line`, whose first "'" is at `first_quote`.
  static References references_in(std::string_view line, size_t first_quote) {
    // Every name lies between a "'" and the next, or the line's end; each
    // reference gives a value at most.
    static constexpr ByteSet kQuote("'");
    const size_t n = line.size();
    static_assert(kLineLimit <= UINT16_MAX);
    References r{static_cast<uint16_t>(n), 0, false};
    for (size_t q = first_quote; q < n; ++r.quotes) {
      const size_t next = next_of_padded<kQuote>(line.data(), q + 1, n);
      r.long_name = r.long_name || next - q - 1 > kNameLimit;
      q = next;
    }
    return r;
  }

  // Whether the substitution of lines with these references can report
  // nothing and bring in no '*' or '#': no value defined so far holds one, no
  // name can be longer than kNameLimit, and no result longer than
  // kLineLimit (warnings aside, of which pass 1 gives none). Pass 1 passes
  // over such a line unless it holds a '*' or '#' itself.
  bool substitution_is_silent(const References& references) const {
    return !values_hold_marks_ && !references.long_name &&
           references.size + references.quotes * longest_value_ <= PaddedLine::capacity();
  }
  // The same for one line, whose first "'" is at `first_quote`: the test of
  // references_in's, which stops at the first name too long (pass 1 asks it
  // of every line with a reference).
  bool substitution_is_silent(std::string_view line, size_t first_quote) const;

 private:
  template <bool kSpans>
  std::string_view substitute_into(std::string_view line, PaddedLine& out, Diagnostics& diag, bool warn_unknown,
                                   Substituted* from, ReferenceSpans* spans) const;

  NameRegistry names_;
  uint32_t generation_ = 0;
  // The values one behind the other, with 16 readable bytes behind each,
  // which the substitution's copies of 16 bytes at a time may read. A new
  // definition of a name writes over the old value where it fits in the
  // value's room; one that does not moves to a room of kValueLimit bytes,
  // so a name has two rooms at most and memory stays bounded whatever the
  // input, and a configuration's values take the pages their bytes need.
  struct Value {
    uint32_t at = 0;
    uint8_t room = 0, size = 0;
    // Referenced: set by every lookup, a store beside the value's own
    // fields rather than a test of whether anyone asks.
    mutable bool referenced = false;
  };
  static_assert(kValueLimit <= UINT8_MAX);
  std::array<Value, kCapacity> values_{};  // by slot
  TextBuffer<PaddedLine::kPadding> value_text_;
  size_t longest_value_ = 0;       // of all values defined
  bool values_hold_marks_ = false;  // a value defined held a '*' or '#'
  // The definitions, and which were referenced once uses() is asked.
  mutable NameUses uses_;
};

}  // namespace zel
