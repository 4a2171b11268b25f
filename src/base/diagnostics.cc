#include "base/diagnostics.h"

#include "base/format.h"
#include "base/messages.h"

namespace zel {

void ClassicSink::emit(const Finding& finding, const SourcePosition& at) {
  const int line = static_cast<int16_t>(at.line);
  if (finding.severity == Severity::error) {
    out_.write(format(sjis(Text::kDiagnostic, lang_), {at.name, line, error_message(finding.error, lang_)}));
  } else if (warnings_) {
    warnings_->write(format(sjis(Text::kWarningLine, lang_),
                            {at.name, line, warning_message(finding.warning, lang_), warning_id(finding.warning)}));
  }
}

void Diagnostics::report(Error error, std::string_view word) {
  ++errors_;
  sink_->emit({Severity::error, error, Warning{}, word}, *position_);
}

void Diagnostics::warn(Warning warning, std::string_view word) {
  if (!warning_settings_.enabled || warning_settings_.off.test(static_cast<size_t>(warning))) return;
  ++warnings_;
  sink_->emit({Severity::warning, Error::none, warning, word}, *position_);
}

}  // namespace zel
