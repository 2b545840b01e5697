#include "platform/base/Numbers.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {

int ClampToInt(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  // 2147483647.0f rounds up to 2^31, which no int holds.
  if (value >= 2147483647.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace platform
