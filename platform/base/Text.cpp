#include "platform/base/Text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace platform {

std::string_view Trim(std::string_view text) {
  const auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

std::optional<int> ParseInt(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  long long value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<float> ParseFloat(std::string_view text) {
  text = Trim(text);
  // One sign at most: from_chars takes a '-' of its own, so "+-2" must be refused here.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
#if defined(__cpp_lib_to_chars)
  float value = 0;
  const auto [ptr, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
#else
  return ParseFloatPortable(text);
#endif
}

std::optional<float> ParseFloatPortable(std::string_view text) {
  // What from_chars takes: [-]digits[.digits][e[+-]digits], a digit somewhere before the
  // exponent; strtof alone would also take spaces, signs after the first, hex and "inf".
  size_t i = 0;
  const auto digitsFrom = [&text](size_t at) {
    size_t n = 0;
    while (at + n < text.size() && text[at + n] >= '0' && text[at + n] <= '9')
      ++n;
    return n;
  };
  if (i < text.size() && text[i] == '-') ++i;
  size_t mantissa = digitsFrom(i);
  i += mantissa;
  if (i < text.size() && text[i] == '.') {
    const size_t fraction = digitsFrom(i + 1);
    i += 1 + fraction;
    mantissa += fraction;
  }
  if (mantissa == 0) return std::nullopt;
  size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const size_t exponent = digitsFrom(j);
    if (exponent > 0) end = j + exponent;  // a bare "e" is not part of the number
  }
  if (end != text.size()) return std::nullopt;
  const std::string copy(text);
  errno = 0;
  const float value = std::strtof(copy.c_str(), nullptr);
  // Out of range is an overflow or a fall to zero; a subnormal result still reads.
  if (!std::isfinite(value) || (errno == ERANGE && value == 0.0f)) return std::nullopt;
  return value;
}

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace platform
