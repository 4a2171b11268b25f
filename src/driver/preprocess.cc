// SPDX-License-Identifier: MIT
#include "driver/preprocess.h"

#include "reader/header_names.h"

namespace zel {

PreprocessPrinter::Place PreprocessPrinter::place_of(const SourcePosition& at) {
  Where where{std::string(as_opened(at.name, at.path)), at.line,
              at.call ? std::string(as_opened(at.call->name, at.call->path)) : std::string(), at.call ? at.call->line : 0};
  // The next statement from the same place takes the next number.
  const int number = where == last_.first ? last_.second + 1 : 0;
  last_ = {std::move(where), number};
  return last_;
}

void PreprocessPrinter::statement(PassNo pass, int section, const Statement& statement, const SourcePosition& at) {
  if (pass != pass_) {
    pass_ = pass;
    last_ = {};  // the numbers of each pass count from the first statement
  }
  const Place place = place_of(at);
  if (pass == PassNo::one) {
    first_pass_.emplace(place, std::string(statement.copy));
    return;
  }
  if (section != section_) {
    out_.write(std::string(kSectionNames[static_cast<size_t>(section)]) + "\n");
    section_ = section;
  }
  // The statement's bytes as read, the file names as the file system has
  // them.
  const Where& where = place.first;
  out_.write(std::string(statement.copy) + "\t; ");
  out_.write_name(std::get<0>(where));
  out_.write(":" + std::to_string(at.line));
  if (at.call) {
    out_.write(", in %" + std::string(at.body) + " at ");
    out_.write_name(std::get<2>(where));
    out_.write(":" + std::to_string(at.call->line));
  }
  const auto first = first_pass_.find(place);
  if (first == first_pass_.end())
    out_.write(", pass 1 read nothing here");
  else if (first->second != statement.copy)
    out_.write(", pass 1 read: " + first->second);
  out_.write("\n");
}

}  // namespace zel
