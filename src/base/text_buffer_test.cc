// SPDX-License-Identifier: MIT
#include "base/text_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_scan.h"

namespace zel {
namespace {

TEST(TextBuffer, CopyBytesWritesEachByteAndNoneBeyond) {
  for (size_t n = 0; n <= 40; ++n) {
    std::string from(n + 16, '\0'), to(n + 16, '-');
    for (size_t k = 0; k < from.size(); ++k) from[k] = static_cast<char>('a' + k % 26);
    copy_bytes(to.data() + 8, from.data(), n);
    EXPECT_EQ(to.substr(0, 8), std::string(8, '-')) << n;
    EXPECT_EQ(to.substr(8, n), from.substr(0, n)) << n;
    EXPECT_EQ(to.substr(8 + n), std::string(8, '-')) << n;
  }
}

// Every text appended is found again at its offset (TextBuffer) or its view
// (StableText) after many more appends: past the buffer's doubling and the
// stable store's blocks, empty texts and one longer than a block among them.
TEST(TextBuffer, TextsOutliveLaterAppends) {
  TextBuffer<16> buffer(8);
  StableText stable;
  std::vector<std::string> texts;
  std::vector<size_t> offsets;
  std::vector<std::string_view> views;
  for (int i = 0; i < 3000; ++i) {
    std::string text = i == 1500 ? std::string(StableText::kBlockBytes + 7, 'L') : std::string(i % 23, 'a' + i % 26);
    if (!text.empty()) text.back() = static_cast<char>('0' + i % 10);
    texts.push_back(text);
    offsets.push_back(buffer.append(text));
    views.push_back(stable.append(text));
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(std::string_view(buffer.data() + offsets[i], texts[i].size()), texts[i]) << i;
    ASSERT_EQ(views[i], texts[i]) << i;
  }
  // The padding behind the last text is zero.
  EXPECT_EQ(std::string(buffer.data() + buffer.size(), 16), std::string(16, '\0'));
}

}  // namespace
}  // namespace zel
