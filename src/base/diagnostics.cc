// SPDX-License-Identifier: MIT
#include "base/diagnostics.h"

#include "base/format.h"
#include "base/messages.h"

namespace zel {

void ClassicSink::emit(const Finding& finding, const SourcePosition& at) {
  const int line = static_cast<int16_t>(at.line);
  if (finding.severity == Severity::error) {
    print(out_, sjis(Text::kDiagnostic, lang_), {Name{at.name}, line, error_message(finding.error, lang_)});
  } else if (warnings_) {
    // The word reaches print() inside an argument, not in the format, so a '%' in it is shown as
    // it stands.
    std::string text(warning_message(finding.warning, lang_));
    if (!finding.word.empty()) text += " '" + std::string(finding.word) + "'";
    const std::string_view id = warning_id(finding.warning);
    if (at.name.empty())  // from the command line, not from a file
      warnings_->write((finding.as_error ? "zelcust: error: " + text + " [-Werror=" : "zelcust: warning: " + text + " [") +
                       std::string(id) + "]\n");
    else
      print(*warnings_, sjis(finding.as_error ? Text::kWarningAsError : Text::kWarningLine, lang_),
            {Name{at.name}, line, text, id});
  }
}

void Diagnostics::report(Error error, std::string_view word) {
  // Counted before the sink is called, so error_flag() holds whatever the sink does with the
  // finding.
  ++errors_;
  std::optional<std::string> suggestion;
  if (suggester_ && !word.empty()) suggestion = suggester_(error, word);
  // The finding only views the suggestion, which dies when this call returns; a sink that keeps
  // findings must copy it.
  sink_->emit({Severity::error, error, Warning{}, word, false, suggestion ? std::string_view(*suggestion) : ""},
              *position_);
}

void Diagnostics::warn(Warning warning, std::string_view word) {
  if (take_warning(warning))
    sink_->emit({Severity::warning, Error::none, warning, word, warning_settings_.as_errors}, *position_);
}

bool Diagnostics::take_warning(Warning warning) {
  // A warning switched off is not counted either, so it cannot set error_flag() even when warnings
  // count as errors.
  if (!warning_settings_.enabled || warning_settings_.off.test(static_cast<size_t>(warning))) return false;
  ++warnings_;
  return true;
}

}  // namespace zel
