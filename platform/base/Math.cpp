#include "platform/base/Math.h"

#include <cmath>

namespace platform {
namespace {

// pi/2 in two parts, the first with its low bits clear so k * kHalfPiHigh is exact for the
// multiples of pi/2 a float angle of up to 1e5 needs.
constexpr double kHalfPiHigh = 1.5707963267341256e+00;
constexpr double kHalfPiLow = 6.0771005065061922e-11;
constexpr double kTwoOverPi = 0.63661977236758134308;

// Taylor series on |r| <= pi/4; the terms left out are below 1e-16 there.
double SinPoly(double r) {
  const double r2 = r * r;
  return r * (1.0 +
              r2 * (-1.0 / 6 +
                    r2 * (1.0 / 120 + r2 * (-1.0 / 5040 +
                                            r2 * (1.0 / 362880 +
                                                  r2 * (-1.0 / 39916800 +
                                                        r2 * (1.0 / 6227020800.0 +
                                                              r2 * (-1.0 / 1307674368000.0))))))));
}

double CosPoly(double r) {
  const double r2 = r * r;
  return 1.0 + r2 * (-1.0 / 2 +
                     r2 * (1.0 / 24 +
                           r2 * (-1.0 / 720 +
                                 r2 * (1.0 / 40320 + r2 * (-1.0 / 3628800 +
                                                           r2 * (1.0 / 479001600.0 +
                                                                 r2 * (-1.0 / 87178291200.0)))))));
}

// The angle less the nearest multiple of pi/2, and which multiple (mod 4).
double Reduce(float radians, int& quadrant) {
  const double x = radians;
  const double k = std::floor(x * kTwoOverPi + 0.5);
  quadrant = static_cast<int>(k - 4.0 * std::floor(k / 4.0));
  return (x - k * kHalfPiHigh) - k * kHalfPiLow;
}

}  // namespace

float Sin(float radians) {
  if (!std::isfinite(radians)) return std::nanf("");
  int q = 0;
  const double r = Reduce(radians, q);
  const double v = q == 0 ? SinPoly(r) : q == 1 ? CosPoly(r) : q == 2 ? -SinPoly(r) : -CosPoly(r);
  return static_cast<float>(v);
}

float Cos(float radians) {
  if (!std::isfinite(radians)) return std::nanf("");
  int q = 0;
  const double r = Reduce(radians, q);
  const double v = q == 0 ? CosPoly(r) : q == 1 ? -SinPoly(r) : q == 2 ? -CosPoly(r) : SinPoly(r);
  return static_cast<float>(v);
}

float Exp2(float x) {
  if (std::isnan(x)) return x;
  if (x > 128.0f) return INFINITY;
  if (x < -150.0f) return 0.0f;
  // 2^x = 2^n * e^(f ln 2), f in [-0.5, 0.5]: the series to the 14th power is exact to 1e-17.
  const double n = std::floor(static_cast<double>(x) + 0.5);
  const double y = (static_cast<double>(x) - n) * 0.69314718055994530942;
  double term = 1.0;
  double sum = 1.0;
  for (int i = 1; i <= 14; ++i) {
    term *= y / i;
    sum += term;
  }
  return static_cast<float>(std::ldexp(sum, static_cast<int>(n)));
}

}  // namespace platform
