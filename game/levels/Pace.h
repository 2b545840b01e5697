// levels::Pace: how fast a player plays: how long they look at a new board before the first
// move, how long a lifted handle is held before the hole is tapped, and how long they watch
// after each drop. The level checker and the self-play play every level at each of these.
#pragma once

#include <optional>
#include <string_view>

namespace levels {

struct Pace {
  std::string_view name;
  double look = 0.0;     // seconds from the board showing to the first lift
  double hold = 0.0;     // seconds from the lift to the tap on the hole
  double between = 0.0;  // seconds from a drop to the next lift
};

inline constexpr Pace kPaces[] = {
    {"fast", 5.0 / 60.0, 0.23, 0.6},
    {"human", 3.0, 0.75, 1.0},
    {"slow", 8.0, 1.5, 3.0},
};

inline std::optional<Pace> PaceNamed(std::string_view name) {
  for (const Pace& p : kPaces) {
    if (p.name == name) return p;
  }
  return std::nullopt;
}

}  // namespace levels
