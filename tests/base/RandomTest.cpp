/*
 * Checks the bounds of Random's ranges, that a seed fixes the sequence, and that the seeds behind
 * Fresh can be replaced for a test.
 */
#include "platform/base/Random.h"

#include <gtest/gtest.h>

#include <set>

using platform::Random;

TEST(Random, IntRangeExcludesTheUpperBoundAndReachesEveryValue) {
  Random r(1);
  std::set<int> seen;
  // Five values are possible, -2 to 2; with a fixed seed the outcome cannot vary between runs.
  for (int i = 0; i < 2000; ++i) {
    const int v = r.Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(r.Range(4, 4), 4);  // empty range answers lo
  EXPECT_EQ(r.Range(4, 1), 4);
}

TEST(Random, SameSeedSameSequence) {
  Random a(99), b(99), c(100);
  bool differs = false;
  for (int i = 0; i < 50; ++i) {
    const int va = a.Range(0, 1000);
    EXPECT_EQ(va, b.Range(0, 1000));
    // Single draws may coincide by chance, so one difference in 50 is enough.
    differs |= va != c.Range(0, 1000);
  }
  EXPECT_TRUE(differs);
}

TEST(Random, FreshSeedsCanBeFixed) {
  uint64_t next = 5;
  Random::SetFreshSeedSource([&] { return next++; });
  Random a = Random::Fresh();
  Random b = Random::Fresh();
  EXPECT_EQ(a.Seed(), 5u);
  EXPECT_EQ(b.Seed(), 6u);
  // The source refers to a local variable, so it must be removed before the test returns.
  Random::SetFreshSeedSource(nullptr);
  EXPECT_NE(Random::Fresh().Seed(), Random::Fresh().Seed());
}

TEST(Random, FloatRangeStaysInside) {
  Random r(3);
  for (int i = 0; i < 1000; ++i) {
    const float v = r.Range(200.0f, 500.0f);
    ASSERT_GE(v, 200.0f);
    ASSERT_LE(v, 500.0f);
  }
}
