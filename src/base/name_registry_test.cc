// SPDX-License-Identifier: MIT
#include "base/name_registry.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/byte_scan.h"

namespace zel {
namespace {

// The registry against the plain reading of its rules: slots in a vector,
// searched from the first. Random adds and renames over a few names, some
// of them equal but for a byte, some longer than any limit.
TEST(NameRegistry, AgreesWithALinearSearch) {
  const std::vector<std::string> names = {"start", "0", "a", "A", "ab", "ba", "",
                                          std::string(40, 'x'), std::string(40, 'x') + "y",
                                          "\x83\x5c", "l1", "l10", "l100"};
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    NameRegistry registry(64);
    std::vector<std::string> model;
    for (int step = 0; step < 400; ++step) {
      const std::string& name = names[random() % names.size()];
      if (!model.empty() && random() % 3 == 0) {
        const int slot = static_cast<int>(random() % model.size());
        registry.set(slot, name);
        model[static_cast<size_t>(slot)] = name;
      } else if (!registry.full()) {
        ASSERT_EQ(registry.add(name), static_cast<int>(model.size()));
        model.push_back(name);
      }
      for (const std::string& probe : names) {
        int first = -1, count = 0;
        for (size_t s = 0; s < model.size(); ++s) {
          if (model[s] != probe) continue;
          if (first < 0) first = static_cast<int>(s);
          ++count;
        }
        ASSERT_EQ(registry.find(probe), first) << "round " << round << " step " << step;
        ASSERT_EQ(registry.occurrences(probe), count) << "round " << round << " step " << step;
      }
      for (size_t s = 0; s < model.size(); ++s)
        ASSERT_EQ(registry.name(static_cast<int>(s)), model[s]);
    }
  }
}

// The compare of names, by words up to 16 bytes: every length around the
// word sizes, against each byte changed in turn.
TEST(NameRegistry, SameBytesSeesEveryByte) {
  for (size_t n = 0; n <= 40; ++n) {
    std::string a(n, 'a'), b = a;
    for (size_t k = 0; k < n; ++k) a[k] = static_cast<char>('a' + k % 26), b[k] = a[k];
    EXPECT_TRUE(same_bytes(a.data(), b.data(), n)) << n;
    for (size_t k = 0; k < n; ++k) {
      std::string c = b;
      c[k] = '\xff';
      EXPECT_FALSE(same_bytes(a.data(), c.data(), n)) << n << " at " << k;
    }
  }
}

// More distinct names than slots pass through one slot: the index keeps
// growing, and finds each name only while a slot holds it. Numbered names
// and names of random bytes, whose hashes also collide as the index grows.
TEST(NameRegistry, RenamingOneSlotThroughManyNames) {
  std::mt19937 random(11);
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    names.push_back("n" + std::to_string(i));
    std::string bytes(1 + random() % 12, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    names.push_back(bytes + "#" + std::to_string(i));  // distinct from every other
  }
  // The names the other slots keep meanwhile must outlive every growth.
  constexpr int kKept = 63;
  NameRegistry registry(kKept + 1);
  for (int k = 0; k < kKept; ++k) registry.add("keep" + std::to_string(k));
  registry.add(names[0]);
  for (size_t i = 1; i < names.size(); ++i) {
    registry.set(kKept, names[i]);
    ASSERT_EQ(registry.find(names[i]), kKept);
    ASSERT_EQ(registry.find(names[i - 1]), -1);
  }
  for (const std::string& name : names) ASSERT_EQ(registry.occurrences(name), name == names.back() ? 1 : 0);
  for (int k = 0; k < kKept; ++k) EXPECT_EQ(registry.find("keep" + std::to_string(k)), k);
  EXPECT_EQ(registry.count(), kKept + 1);
}

}  // namespace
}  // namespace zel
