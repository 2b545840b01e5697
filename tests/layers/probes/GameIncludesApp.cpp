// Must not compile: the game sees nothing of the program around it.
#include "app/GameProcess.h"
