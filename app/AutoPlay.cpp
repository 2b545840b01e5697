#include "app/AutoPlay.h"

#include "app/GameProcess.h"

namespace app {

int AutoPlay(GameProcess& game, int levels, std::ostream& out) {
  (void)levels;
  game.Frames(60);
  out << "autoplay: not wired yet\n";
  return 0;
}

}  // namespace app
