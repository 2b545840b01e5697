// Must not compile: a platform library sees nothing of the game.
#include "game/state/MyGameInfo.h"
