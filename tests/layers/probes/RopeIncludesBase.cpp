// Compiles: the rope library links the base library.
#include "platform/base/Log.h"
#include "platform/rope/Solver.h"
