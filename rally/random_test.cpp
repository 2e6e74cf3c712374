#include "rally/random.h"

#include <gtest/gtest.h>

#include <array>

namespace rally {
namespace {

TEST(SeededRandom, MatchesTheSplitMix64ReferenceSequence) {
  // Reference outputs of SplitMix64 from state 0; a generator that differs
  // here would change every recorded rally.
  SeededRandom random(0);
  EXPECT_EQ(random.next(), 0xe220a8397b1dcdafu);
  EXPECT_EQ(random.next(), 0x6e789e6aa1b965f4u);
  EXPECT_EQ(random.next(), 0x06c45d188009454fu);
}

TEST(SeededRandom, SameSeedSameDrawsAndOtherSeedOtherDraws) {
  SeededRandom a(42), b(42), c(43);
  int differences = 0;
  for (int i = 0; i < 1000; ++i) {
    const auto x = a.below(3);
    EXPECT_EQ(x, b.below(3));
    differences += x != c.below(3);
  }
  EXPECT_GT(differences, 500);
}

TEST(SeededRandom, BoundedDrawsAreInRangeAndEvenlySpread) {
  SeededRandom random(7);
  for (const int n : {1, 2, 3, 7}) {
    constexpr int kDraws = 210000;
    std::array<int, 7> counts{};
    for (int i = 0; i < kDraws; ++i) {
      const auto v = random.below(n);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, n);
      ++counts[static_cast<std::size_t>(v)];
    }
    // Each bucket within 2% of its share: about 9 standard deviations for
    // n = 7, far beyond chance, yet tight enough to catch a biased draw.
    for (int v = 0; v < n; ++v) {
      EXPECT_NEAR(counts[static_cast<std::size_t>(v)], kDraws / n, kDraws / n / 50)
          << "n=" << n << " value=" << v;
    }
  }
}

// Without the rejection step, a bound n that does not divide 2^32 favours
// some values. For n near 2^32 / 2.5, about half the values of 0..n-1 have
// three 32-bit preimages under x * n >> 32 and half have two, so a draw that
// skipped the rejection would land on a three-preimage value 60% of the
// time; an unbiased draw lands there half of the time.
TEST(SeededRandom, RejectsTheDrawsThatWouldBiasALargeBound) {
  constexpr std::int32_t n = 1717986918;
  auto preimages = [](std::uint64_t v) {
    auto first = [](std::uint64_t u) { return (u * (std::uint64_t{1} << 32) + n - 1) / n; };
    return first(v + 1) - first(v);
  };
  SeededRandom random(3);
  constexpr int kDraws = 100000;
  int threes = 0;
  for (int i = 0; i < kDraws; ++i) {
    const auto v = random.below(n);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, n);
    threes += preimages(static_cast<std::uint64_t>(v)) == 3;
  }
  EXPECT_NEAR(static_cast<double>(threes) / kDraws, 0.5, 0.01);
}

TEST(ReplayRandom, ReturnsEachRecordedValueModuloNThenRunsOut) {
  ReplayRandom random({5, 5, 18446744073709551615u});
  EXPECT_EQ(random.RandomBelow(2), 1);
  EXPECT_EQ(random.RandomBelow(3), 2);
  EXPECT_EQ(random.RandomBelow(3), 0);  // 2^64 - 1 is divisible by 3
  EXPECT_EQ(random.drawsTaken(), 3u);
  EXPECT_EQ(random.RandomBelow(2), std::nullopt);
  EXPECT_EQ(random.RandomBelow(2), std::nullopt);
  EXPECT_EQ(random.drawsTaken(), 3u);
}

}  // namespace
}  // namespace rally
