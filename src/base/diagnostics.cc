#include "base/diagnostics.h"

#include "base/format.h"
#include "base/messages.h"

namespace zel {

void Diagnostics::report(Error code) {
  console_.write(format(sjis(Text::kDiagnostic),
                        {position_->name, static_cast<int>(position_->line), error_message(code)}));
  error_flag_ = true;
}

}  // namespace zel
