// platform::ToBase64, FromBase64: the standard alphabet with '=' padding (RFC 4648), for bytes
// kept inside text records (an avatar picture in the account's stored JSON).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::string ToBase64(const std::vector<std::uint8_t>& bytes);
// Nothing for a text that is not exactly such an encoding (a wrong length, a stray character,
// padding anywhere but at the end).
std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view text);

}  // namespace platform
