// SPDX-License-Identifier: MIT
#include "reader/string_vars.h"

#include <algorithm>
#include <string>

#include "reader/lexical.h"

namespace zel {

void StringRegistry::define(std::string_view argument, Diagnostics& diag) {
  ++generation_;
  size_t eq = find_padded<'='>(argument);
  if (eq == std::string_view::npos) {
    diag.report(Error::bad_directive);
    return;
  }
  // Mostly the name is written without blanks or quotes, and is taken where
  // it lies.
  std::string_view name = argument.substr(0, eq);
  std::string cleaned;
  static constexpr ByteSet kDropped(" \t\"");
  if (next_of_padded<kDropped>(name.data(), 0, name.size()) < name.size()) {
    cleaned.assign(name);
    remove_blanks_and_quotes(cleaned);
    name = cleaned;
  }
  const std::string_view value = argument.substr(eq + 1);
  int slot = names_.find(name);
  if (slot < 0 && names_.full()) {
    diag.report(Error::too_many_strings);
    return;
  }
  if (value.size() > kValueLimit) {
    diag.report(Error::string_value_too_long);
    return;
  }
  if (slot < 0) {
    slot = names_.add(name);
    uses_.defined(slot, name, diag.position());
    Value& v = values_[static_cast<size_t>(slot)];
    v.at = static_cast<uint32_t>(value_text_.append(value));
    v.room = v.size = static_cast<uint8_t>(value.size());
  } else {
    Value& v = values_[static_cast<size_t>(slot)];
    if (value.size() > v.room) {
      static constexpr char kRoom[kValueLimit] = {};
      v.at = static_cast<uint32_t>(value_text_.append({kRoom, kValueLimit}));
      v.room = kValueLimit;
    }
    copy_bytes(value_text_.data() + v.at, value.data(), value.size());
    v.size = static_cast<uint8_t>(value.size());
  }
  longest_value_ = std::max(longest_value_, value.size());
  if (holds_header_marks(value)) values_hold_marks_ = true;
}

bool StringRegistry::substitution_is_silent(std::string_view line, size_t first_quote) const {
  if (values_hold_marks_) return false;
  static constexpr ByteSet kQuote("'");
  const size_t n = line.size();
  // Every name lies behind the first quote, and every quote too: where
  // what lies there is short enough, no name is too long and no result,
  // whatever the quotes, too long.
  const size_t behind = n - first_quote - 1;
  if (behind <= kNameLimit && n + (behind + 1) * longest_value_ <= PaddedLine::capacity()) return true;
  size_t quotes = 0;
  for (size_t q = first_quote; q < n; ++quotes) {
    const size_t next = next_of_padded<kQuote>(line.data(), q + 1, n);
    if (next - q - 1 > kNameLimit) return false;
    q = next;
  }
  return n + quotes * longest_value_ <= PaddedLine::capacity();
}

std::optional<std::string_view> StringRegistry::find(std::string_view name, Diagnostics& diag) const {
  int slot = names_.find(name, diag);
  if (slot < 0) return std::nullopt;
  const Value& v = values_[static_cast<size_t>(slot)];
  v.referenced = true;
  return std::string_view(value_text_.data() + v.at, v.size);
}

size_t ReferenceSpans::line_offset(size_t at, bool end) const {
  size_t line = at;
  for (size_t i = 0; i < count; ++i) {
    const Span& s = spans[i];
    if (at < s.out_begin) break;
    if (at < s.out_end) return end ? s.line_end : s.line_begin;
    line = at - s.out_end + s.line_end;
  }
  return end ? line + 1 : line;
}

ReferenceSpans StringRegistry::reference_spans(std::string_view line) const {
  DiscardSink quiet;
  Diagnostics diag(quiet);
  PaddedLine out;
  PaddedLine padded;  // 16 readable bytes behind it
  padded.assign(line.substr(0, std::min(line.size(), PaddedLine::capacity())));
  ReferenceSpans spans;
  substitute_into<true>(padded.view(), out, diag, false, nullptr, &spans);
  return spans;
}

namespace {
constexpr ByteSet kReferenceQuote("'");
constexpr ByteSet kSubstitutionStops("'\\;");
}  // namespace

template <bool kSpans>
std::string_view StringRegistry::substitute_into(std::string_view line, PaddedLine& out, Diagnostics& diag,
                                                 bool warn_unknown, Substituted* from, ReferenceSpans* spans) const {
  // Without a reference, a backslash keeps nothing from ending the line at
  // its first ';', which the split ends it at too: the line is its own
  // substitution.
  const size_t n = line.size();
  if (next_of_padded<kReferenceQuote>(line.data(), 0, n) == n) return line;
  if (from) *from = {line, generation_};
  size_t w = 0;  // the length of the result, also beyond the limit
  // `bytes` are readable 16 bytes behind `size`, and so is `out` behind
  // its capacity.
  auto put = [&](const char* bytes, size_t size) {
    if (w < out.capacity()) copy_padded(out.data() + w, bytes, std::min(size, out.capacity() - w));
    w += size;
  };
  size_t i = next_of_padded<kSubstitutionStops>(line.data(), 0, n);
  put(line.data(), i);
  while (i < n) {
    if (line[i] == '\'') {
      const size_t end = next_of_padded<kReferenceQuote>(line.data(), i + 1, n);
      const bool close = end < n;
      const std::string_view name = line.substr(i + 1, end - i - 1);
      const size_t begin = w;
      if (const std::optional<std::string_view> value = find(name, diag))
        put(value->data(), value->size());
      else if (warn_unknown)
        diag.warn(Warning::unknown_string, name);
      if constexpr (kSpans)
        spans->spans[spans->count++] = {static_cast<uint16_t>(i), static_cast<uint16_t>(close ? end + 1 : end),
                                        static_cast<uint16_t>(begin), static_cast<uint16_t>(w)};
      if (!close) break;
      i = end + 1;
      // The character behind a reference opens no reference itself.
      if (i == n) break;
    }
    if (line[i] == '\\') {
      put(line.data() + i, 1);
      if (++i == n) break;
    }
    if (line[i] == ';') break;
    const size_t stop = next_of_padded<kSubstitutionStops>(line.data(), i + 1, n);
    put(line.data() + i, stop - i);
    i = stop;
  }
  if (w > out.capacity()) {
    diag.report(Error::substituted_line_too_long);
    w = out.capacity();
  }
  out.resize(w);
  return out.view();
}

template std::string_view StringRegistry::substitute_into<false>(std::string_view, PaddedLine&, Diagnostics&, bool,
                                                                 Substituted*, ReferenceSpans*) const;

}  // namespace zel
