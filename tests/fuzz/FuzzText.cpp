// The date and number parsers of host answers and saved texts.
#include <cmath>
#include <cstdlib>

#include "platform/base/DateTime.h"
#include "platform/base/Text.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  if (const auto date = platform::DateTime::Parse(text)) {
    // What reads must write back as the same moment.
    if (platform::DateTime::Parse(date->ToString()) != date) std::abort();
  }
  if (const auto n = platform::ParseInt(text)) {
    if (platform::ParseInt(std::to_string(*n)) != n) std::abort();
  }
  if (const auto x = platform::ParseFloat(text)) {
    if (!std::isfinite(*x)) std::abort();
  }
  for (const std::string& piece : platform::Split(text, '#'))
    platform::ParseInt(piece);
  return 0;
}
