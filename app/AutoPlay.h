// app::AutoPlay: the game playing itself headless through the same input a player gives
// (taps on buttons and holes), for `levels` levels, printing one progress line per level.
#pragma once

#include <ostream>

namespace app {

class GameProcess;

// 0 when every level was played through, 1 when one got stuck (the line says where).
int AutoPlay(GameProcess& game, int levels, std::ostream& out);

}  // namespace app
