#include "platform/base/Numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <utility>

using namespace platform;

TEST(Numbers, ClampToIntStopsAtTheEnds) {
  const std::pair<long long, int> cases[] = {
      {0, 0},
      {-7, -7},
      {INT_MAX, INT_MAX},
      {INT_MIN, INT_MIN},
      {static_cast<long long>(INT_MAX) + 1, INT_MAX},
      {static_cast<long long>(INT_MIN) - 1, INT_MIN},
      {LLONG_MAX, INT_MAX},
      {LLONG_MIN, INT_MIN},
  };
  for (const auto& [value, want] : cases)
    EXPECT_EQ(ClampToInt(value), want) << value;
}

// Money and counts the game truncates: toward zero inside the range, the nearest end outside
// it (where a plain cast is undefined), nothing from NaN.
TEST(Numbers, TruncateToIntGoesTowardZeroAndStopsAtTheEnds) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<float, int> cases[] = {
      {0.0f, 0},
      {3700.9f, 3700},
      {-5000.9f, -5000},
      {0.37f * 10000.0f, 3700},
      {2147483520.0f, 2147483520},  // the largest float below 2^31
      {2147483648.0f, INT_MAX},
      {1e10f, INT_MAX},
      {inf, INT_MAX},
      {-2147483648.0f, INT_MIN},
      {-1e10f, INT_MIN},
      {-inf, INT_MIN},
      {std::nanf(""), 0},
  };
  for (const auto& [value, want] : cases)
    EXPECT_EQ(TruncateToInt(value), want) << value;
}
