#include "driver/preprocess.h"

#include "reader/header_names.h"

namespace zel {

PreprocessPrinter::Place PreprocessPrinter::place_of(const SourcePosition& at) {
  Place place{std::string(at.path.empty() ? at.name : at.path), at.line,
              at.call ? std::string(at.call->path.empty() ? at.call->name : at.call->path) : std::string(),
              at.call ? at.call->line : 0, 0};
  // The next statement of the same line takes the next number.
  if (std::get<0>(place) == std::get<0>(last_) && std::get<1>(place) == std::get<1>(last_) &&
      std::get<2>(place) == std::get<2>(last_) && std::get<3>(place) == std::get<3>(last_))
    std::get<4>(place) = std::get<4>(last_) + 1;
  last_ = place;
  return place;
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
  std::string line = std::string(statement.copy) + "\t; " + std::get<0>(place) + ":" + std::to_string(at.line);
  if (at.call) line += ", in %" + std::string(at.body) + " at " + std::get<2>(place) + ":" + std::to_string(at.call->line);
  const auto first = first_pass_.find(place);
  if (first == first_pass_.end())
    line += ", pass 1 read nothing here";
  else if (first->second != statement.copy)
    line += ", pass 1 read: " + first->second;
  out_.write(line + "\n");
}

}  // namespace zel
