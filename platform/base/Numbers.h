// platform::ClampToInt, TruncateToInt: the game's figures brought into an int. Money and
// counts are computed in wider or float types; what is stored and shown is an int, and a value
// outside its range stops at the nearest end instead of being undefined.
#pragma once

namespace platform {

int ClampToInt(long long value);
// Toward zero, as `static_cast<int>` does within range; NaN reads as 0.
int TruncateToInt(float value);

}  // namespace platform
