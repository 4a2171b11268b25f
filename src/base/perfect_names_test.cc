// SPDX-License-Identifier: MIT
#include "base/perfect_names.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "image/items.h"
#include "image/macro_commands.h"

namespace zel {
namespace {

template <size_t N>
void finds_each_name_and_no_other(const std::array<std::string_view, N>& names) {
  const PerfectNames<N> table(names);
  const auto index_of = [&](const std::string& name) {
    const auto* at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? -1 : static_cast<int>(at - names.begin());
  };
  // Both lookups; the padded one reads `behind` behind the name.
  const auto check = [&](const std::string& name, const std::string& behind) {
    const int expected = index_of(name);
    EXPECT_EQ(table.find(name), expected) << testing::PrintToString(name);
    const std::string buffer = name + behind + std::string(16, 'e');
    EXPECT_EQ(table.find_padded(std::string_view(buffer).substr(0, name.size())), expected)
        << testing::PrintToString(name);
  };
  for (size_t i = 0; i < N; ++i) {
    const std::string name(names[i]);
    check(name, "");
    // Any byte changed, one byte more or less: another name.
    for (size_t k = 0; k < name.size(); ++k)
      for (char c : {'a', 'z', '\0', '\xff'}) {
        std::string other = name;
        if (other[k] == c) continue;
        other[k] = c;
        check(other, "");
      }
    check(name + name.back(), "");
    // The name's last byte behind a name one byte shorter.
    check(name.substr(0, name.size() - 1), name.substr(name.size() - 1));
  }
  for (std::string_view short_name : {"", "a", "\xff"}) EXPECT_EQ(table.find(short_name), -1);
}

TEST(PerfectNames, FindsEachItemAndNoOther) {
  finds_each_name_and_no_other(item_names(kColorItems));
  finds_each_name_and_no_other(item_names(kOtherItems));
  // The macro commands but the empty name of code 0.
  std::array<std::string_view, kMacroCommands.size() - 1> commands;
  std::copy(kMacroCommands.begin() + 1, kMacroCommands.end(), commands.begin());
  finds_each_name_and_no_other(commands);
}

}  // namespace
}  // namespace zel
