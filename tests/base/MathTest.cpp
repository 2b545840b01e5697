/*
 * Measures the platform's own Sin, Cos and Exp2 against the double versions of the standard
 * library. The error is counted in units of the float's last place, and the worst one over many
 * inputs must stay near the half unit that correct rounding allows.
 */
#include "platform/base/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace platform;

namespace {

// How far a float result is from the true value (taken in double), in units of the float's
// last place there.
double UlpError(float got, double truth) {
  // The unit is the gap from the nearest float to the next one up.
  const float near = static_cast<float>(truth);
  const double ulp = std::fabs(static_cast<double>(std::nextafter(near, INFINITY)) - near);
  return std::fabs(static_cast<double>(got) - truth) / ulp;
}

// Special values, then a dense sweep from -62 to 62, then repeatable pseudo-random angles up to
// 100000 either way.
std::vector<float> Angles() {
  std::vector<float> xs = {0.0f,       -0.0f,      1e-30f,     1e-8f,       0.5f,
                           0.7853982f, 1.5707964f, 3.1415927f, -3.1415927f, 4.712389f,
                           6.2831855f, 100.0f,     1e4f,       99999.0f,    -99999.0f};
  for (int i = -20000; i <= 20000; ++i)
    xs.push_back(static_cast<float>(i) * 0.0031f);
  std::uint32_t bits = 12345;
  for (int i = 0; i < 20000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    // Dropping 8 bits leaves 24, which a float holds exactly, so the quotient lies in 0 to 1 with
    // 1 excluded.
    xs.push_back((static_cast<float>(bits >> 8) / 16777216.0f - 0.5f) * 2e5f);
  }
  return xs;
}

}  // namespace

TEST(Math, SinAndCosAreWithinHalfAnUlp) {
  double worstSin = 0.0;
  double worstCos = 0.0;
  for (const float x : Angles()) {
    worstSin = std::max(worstSin, UlpError(Sin(x), std::sin(static_cast<double>(x))));
    worstCos = std::max(worstCos, UlpError(Cos(x), std::cos(static_cast<double>(x))));
  }
  EXPECT_LE(worstSin, 0.501);
  EXPECT_LE(worstCos, 0.501);
  EXPECT_EQ(Sin(0.0f), 0.0f);
  EXPECT_EQ(Cos(0.0f), 1.0f);
  EXPECT_TRUE(std::isnan(Sin(INFINITY)));
  EXPECT_TRUE(std::isnan(Cos(NAN)));
}

TEST(Math, Exp2IsWithinHalfAnUlpAndExactOnWholePowers) {
  double worst = 0.0;
  for (int i = -126 * 64; i <= 127 * 64; ++i) {
    // The offset keeps the samples off whole exponents, which are checked for exact results below.
    const float x = static_cast<float>(i) / 64.0f + 0.0037f;
    if (x >= 128.0f) break;
    worst = std::max(worst, UlpError(Exp2(x), std::exp2(static_cast<double>(x))));
  }
  EXPECT_LE(worst, 0.501);
  for (int n = -126; n <= 127; ++n)
    EXPECT_EQ(Exp2(static_cast<float>(n)), std::ldexp(1.0f, n)) << n;
  // Past the float range the result goes to infinity, or to zero, without an error.
  EXPECT_EQ(Exp2(200.0f), INFINITY);
  EXPECT_EQ(Exp2(-200.0f), 0.0f);
  EXPECT_TRUE(std::isnan(Exp2(NAN)));
}
