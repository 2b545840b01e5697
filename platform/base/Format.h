// Number texts as the game has always shown them.
//  - FormatTwoDecimals: money. Seven significant digits first, then two decimals rounded half
//    away from zero (0.015 shows "0.02", 37 cents "0.37").
//  - FormatGeneral: up to seven significant digits, no trailing zeros ("2.5", "300", "1E+07").
//  - FormatShortest: the shortest text that reads back as the same float ("60", "12.5").
#pragma once

#include <string>

namespace platform {

std::string FormatTwoDecimals(float value);
std::string FormatGeneral(float value);
std::string FormatShortest(float value);

// FormatShortest without std::to_chars for floats (older standard libraries lack it, the web
// build's among them): the same text, from printf digits checked by reading them back.
std::string FormatShortestPortable(float value);

}  // namespace platform
