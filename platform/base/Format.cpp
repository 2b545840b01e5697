#include "platform/base/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace platform {

std::string FormatTwoDecimals(float value) {
  if (!std::isfinite(value)) return FormatGeneral(value);
  // Seven significant digits as a digit string and a decimal exponent.
  char sci[32];
  std::snprintf(sci, sizeof sci, "%.6e", static_cast<double>(value));
  const std::string_view s(sci);
  const bool negative = s.front() == '-';
  const size_t start = negative ? 1 : 0;
  std::string digits;
  digits.push_back(s[start]);
  const size_t e = s.find('e');
  for (size_t i = start + 2; i < e; ++i)
    digits.push_back(s[i]);
  const int exponent = std::atoi(sci + e + 1);

  // Digits of the value scaled by 100, as an integer, rounding on the first dropped digit.
  const int keep = exponent + 3;  // digits before the third decimal
  std::string scaled;
  bool roundUp = false;
  if (keep <= 0) {
    roundUp = keep == 0 && digits[0] >= '5';
    scaled = "0";
  } else {
    for (int i = 0; i < keep; ++i) {
      scaled.push_back(i < static_cast<int>(digits.size()) ? digits[i] : '0');
    }
    roundUp = keep < static_cast<int>(digits.size()) && digits[keep] >= '5';
  }
  if (roundUp) {
    int i = static_cast<int>(scaled.size()) - 1;
    while (i >= 0 && scaled[i] == '9')
      scaled[i--] = '0';
    if (i < 0) {
      scaled.insert(scaled.begin(), '1');
    } else {
      ++scaled[i];
    }
  }
  while (scaled.size() < 3)
    scaled.insert(scaled.begin(), '0');
  std::string out = scaled.substr(0, scaled.size() - 2) + "." + scaled.substr(scaled.size() - 2);
  const size_t first = out.find_first_not_of('0');
  if (first != std::string::npos && first > 0 && out[first] != '.') out.erase(0, first);
  if (out[0] == '.') out.insert(out.begin(), '0');
  if (negative && out.find_first_not_of("0.") != std::string::npos) out.insert(out.begin(), '-');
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

std::string FormatShortest(float value) {
  if (!std::isfinite(value)) return FormatGeneral(value);
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  std::string out(buf, result.ptr);
  if (out == "-0") out = "0";
  for (char& c : out) {
    if (c == 'e') c = 'E';
  }
  return out;
}

}  // namespace platform
