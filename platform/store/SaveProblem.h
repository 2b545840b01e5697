// store::SaveProblem: why a set did not reach the save file, so the game can tell the player
// in words that fit. OtherVersion: the save, or the value, was written by another version of
// the game in a form this one cannot read or write; it is kept as it is, never overwritten.
#pragma once

#include <functional>

namespace store {

enum class SaveProblem { DiskFull, Unwritable, OtherVersion };

namespace detail {
using ReportProblem = std::function<void(SaveProblem)>;
}

}  // namespace store
