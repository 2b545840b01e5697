// app::AutoPlay: the game playing itself headless through the same input a player gives
// (taps on buttons and holes) at a player's `pace`, for `levels` levels, printing one progress
// line per level and last "autoplay: won W of N, skipped S".
#pragma once

#include <ostream>

#include "game/levels/Pace.h"

namespace app {

class GameProcess;

// 0 when every level was played through, 1 when one got stuck (the line says where).
int AutoPlay(GameProcess& game, int count, const levels::Pace& pace, std::ostream& out);

}  // namespace app
