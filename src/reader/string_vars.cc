#include "reader/string_vars.h"

#include "reader/lexical.h"
#include "reader/text_file.h"

namespace zel {

void StringRegistry::define(std::string_view argument, Diagnostics& diag) {
  size_t eq = argument.find('=');
  if (eq == std::string_view::npos) {
    diag.report(Error::bad_directive);
    return;
  }
  std::string name(argument.substr(0, eq));
  std::string_view value = argument.substr(eq + 1);
  remove_blanks_and_quotes(name);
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
    values_.emplace_back();
  }
  values_[slot].assign(value);
}

const std::string* StringRegistry::find(std::string_view name, Diagnostics& diag) const {
  int slot = names_.find(name, diag);
  return slot < 0 ? nullptr : &values_[slot];
}

void StringRegistry::substitute(std::string& line, std::string& out, Diagnostics& diag, bool warn_unknown) const {
  static constexpr ByteSet kStops("'\\;");
  const size_t n = line.size();
  size_t i = next_of(line, 0, kStops);
  if (i == n) return;  // neither a reference nor a comment: nothing to do
  if (line[i] == ';') {
    line.resize(i);
    return;
  }
  out.assign(line, 0, i);
  while (i < n) {
    if (line[i] == '\'') {
      size_t close = line.find('\'', i + 1);
      std::string_view name(line.data() + i + 1,
                            (close == std::string::npos ? n : close) - i - 1);
      if (const std::string* value = find(name, diag))
        out += *value;
      else if (warn_unknown)
        diag.warn(Warning::unknown_string, name);
      if (close == std::string::npos) break;
      i = close + 1;
      // The character behind a reference opens no reference itself.
      if (i == n) break;
    }
    if (line[i] == '\\') {
      out += '\\';
      if (++i == n) break;
    }
    if (line[i] == ';') break;
    out += line[i++];
    size_t stop = next_of(line, i, kStops);
    out.append(line, i, stop - i);
    i = stop;
  }
  if (out.size() > kLineLimit) {
    diag.report(Error::substituted_line_too_long);
    out.resize(kLineLimit);
  }
  line.swap(out);
}

}  // namespace zel
