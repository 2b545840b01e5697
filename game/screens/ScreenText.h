// Small text helpers the level-flow screens share: the money text and the digit pieces of the
// dividend figure. A piece past the end of its text is empty rather than a fault, so an
// unexpected figure shows short instead of stopping the screen.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/Format.h"

namespace screens {

// Two decimals followed by "元".
inline std::string Money(float yuan) {
  return platform::FormatTwoDecimals(yuan) + "元";
}

inline std::string Part(std::string_view text, std::size_t from, std::size_t count) {
  if (from >= text.size()) return {};
  return std::string(text.substr(from, count));
}

}  // namespace screens
