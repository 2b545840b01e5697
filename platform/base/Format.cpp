/*
 * Turns floats into display text by letting printf choose the decimal digits, then placing the
 * point, zeros and sign by hand. Non-finite values are sent to FormatGeneral first, since the
 * digit loops scan for an 'e' that their printf text lacks. The two shortest formatters end in
 * TidyShortest, which gives them the same look whichever route made the digits.
 */
#include "platform/base/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

std::string FormatTwoDecimals(float value) {
  if (!std::isfinite(value)) return FormatGeneral(value);
  // Seven significant digits: value = digits * 10^(exponent - 6).
  char sci[32];
  std::snprintf(sci, sizeof sci, "%.6e", static_cast<double>(std::fabs(value)));
  long long digits = 0;
  for (const char* c = sci; *c != 'e'; ++c) {
    if (*c != '.') digits = digits * 10 + (*c - '0');
  }
  const int exponent = std::atoi(std::strchr(sci, 'e') + 1);
  const bool negative = std::signbit(value);

  char out[64];
  // value * 100 = digits * 10^(exponent - 4). For 0.015 the digits are 1500000 and the exponent is
  // -2, so shift is -6 and (1500000 + 500000) / 1000000 gives 2 hundredths.
  const int shift = exponent - 4;  // power of ten taking digits to hundredths
  if (shift >= 2) {
    // No fraction left at seven digits: the digits, then zeros.
    std::snprintf(out, sizeof out, "%s%lld", negative ? "-" : "", digits);
    std::string text(out);
    // At shift 2 the digits already count whole units: 12345678 becomes 1234568 with shift 3, so
    // one zero makes "12345680.00".
    text.append(static_cast<size_t>(shift - 2), '0');
    text.append(".00");
    return text;
  }
  long long hundredths = 0;
  if (shift >= 0) {
    hundredths = digits * (shift == 1 ? 10 : 1);
  } else if (shift >= -7) {
    // Below a shift of -7 the result is zero anyway, as digits has seven places, and stopping
    // there keeps divisor from overflowing.
    long long divisor = 1;
    for (int i = 0; i < -shift; ++i)
      divisor *= 10;
    hundredths = (digits + divisor / 2) / divisor;  // half away from zero
  }
  // An amount that rounds to nothing loses its minus: -0.001 shows "0.00".
  const bool showSign = negative && hundredths != 0;
  std::snprintf(out, sizeof out, "%s%lld.%02lld", showSign ? "-" : "", hundredths / 100,
                hundredths % 100);
  return out;
}

std::string FormatGeneral(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
  std::string out(buf);
  if (out == "-0") out = "0";
  return out;
}

namespace {

// The plain form std::to_chars picks: fixed or scientific, whichever is shorter (fixed on a
// tie), from the shortest digits that read back as the value.
std::string ShortestChars(float value) {
  char sci[32];
  // Nine significant digits (precision 8) identify any float, so the loop ends on text that reads
  // back.
  for (int precision = 0; precision < 9; ++precision) {
    std::snprintf(sci, sizeof sci, "%.*e", precision, static_cast<double>(value));
    if (std::strtof(sci, nullptr) == value) break;
  }
  const bool negative = sci[0] == '-';
  std::string digits;
  const char* c = sci + (negative ? 1 : 0);
  for (; *c != 'e'; ++c) {
    if (*c != '.') digits.push_back(*c);
  }
  const int exponent = std::atoi(c + 1);
  const int count = static_cast<int>(digits.size());
  std::string fixed;
  if (exponent >= count - 1) {
    // A whole number prints every digit of its exact value, not zeros after the shortest.
    char whole[64];
    // 2^30 has the shortest digits 10737418, yet prints 1073741824 rather than 1073741800.
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
    fixed = whole;
  } else if (exponent < 0) {
    fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    fixed = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." +
            digits.substr(static_cast<size_t>(exponent) + 1);
  }
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  std::string scientific = digits.substr(0, 1);
  if (count > 1) scientific += "." + digits.substr(1);
  scientific += exp;
  // The sign is left out of both lengths. 0.001 ties with 1e-03 at five characters and stays
  // fixed; 0.0001 loses to 1e-04.
  const std::string& shorter = scientific.size() < fixed.size() ? scientific : fixed;
  return negative ? "-" + shorter : shorter;
}

std::string TidyShortest(std::string out) {
  if (out == "-0") out = "0";
  for (char& c : out) {
    if (c == 'e') c = 'E';
  }
  return out;
}

}  // namespace

std::string FormatShortest(float value) {
  if (!std::isfinite(value)) return FormatGeneral(value);
#if defined(__cpp_lib_to_chars)
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return TidyShortest(std::string(buf, result.ptr));
#else
  return TidyShortest(ShortestChars(value));
#endif
}

std::string FormatShortestPortable(float value) {
  if (!std::isfinite(value)) return FormatGeneral(value);
  return TidyShortest(ShortestChars(value));
}

}  // namespace platform
