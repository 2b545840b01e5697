// Text helpers with the game's exact rules.
//  - ParseInt: "reads as a decimal int": optional surrounding spaces and sign, digits only,
//    within the int range. Anything else, the empty text included, does not read.
//  - ParseFloat: the same strictness for a decimal number.
//  - Split: keeps empty pieces ("a##b" splits at '#' into "a", "", "b").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::optional<int> ParseInt(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::vector<std::string> Split(std::string_view text, char separator);
std::string_view Trim(std::string_view text);

// ParseFloat's number grammar read without std::from_chars for floats (the web build's
// standard library lacks it), on text already trimmed and without a leading '+'.
std::optional<float> ParseFloatPortable(std::string_view text);

}  // namespace platform
