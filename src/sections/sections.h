// SPDX-License-Identifier: MIT
// The section compilers' shared state for one run: the working tables they
// fill, the label registries, and their cursors. Also the sink that hands
// every statement to the handler of its section for its pass.
#pragma once

#include <bitset>

#include <cstdint>

#include "base/name_uses.h"
#include "image/keys.h"
#include "base/diagnostics.h"
#include "base/name_registry.h"
#include "image/tables.h"
#include "reader/statement.h"

namespace zel {

// Macro labels stop at this index: macro_entry_offsets has no entry beyond.
inline constexpr int kMacroLabelLimit = kMacroEntries;

inline constexpr int kMenuLabelSlots = kMenus;
inline constexpr int kLaunchLabelSlots = kLaunchGroups;

struct LabelRegistries {
  explicit LabelRegistries(const Diagnostics& diag)
      : macro_uses(diag.wants(Warning::unused_label)),
        menu_uses(diag.wants(Warning::unused_menu)),
        launch_uses(diag.wants(Warning::unused_launch)) {
    macro.add("");  // slot 0: the start label, empty until defined
  }

  // Room for twice the labels there can be: the table of a full registry
  // stays a quarter full, which the lookups of label-heavy configurations
  // need (measured: 1 % of the largest one's instructions).
  NameRegistry macro{2 * kMacroLabelLimit};
  NameRegistry menu{kMenuLabelSlots};
  NameRegistry launch{kLaunchLabelSlots};
  // Which labels something names: a key, a command, a launch entry.
  NameUses macro_uses, menu_uses, launch_uses;
};

class Sections : public StatementSink {
 public:
  Sections(Tables& tables, Diagnostics& diag) : tables(tables), diag(diag), labels(diag) {}

  void handle(PassNo pass, int section, const Statement& statement) override;
  bool ignores(PassNo pass, int section) const override;

  Tables& tables;
  Diagnostics& diag;
  LabelRegistries labels;

  int macro_cursor = 0;     // where the next macro_code byte goes
  int16_t caption_cursor = 0;  // the caption slot the next caption fills
  int launch_group = 0;
  int launch_entries = 0;
  // The key slots bound to start (index 0, which key_bindings cannot tell
  // from no binding), where W-start-rebound is asked for.
  std::bitset<kKeySlots> bound_to_start;
};

using Handler = void (*)(Sections&, const Statement&);

}  // namespace zel
