// platform::Clock: the game's source of local wall-clock time. It reads the system clock
// unless a test or the automation mode has set it; a set clock stands still until moved.
// The simulation never reads the system clock any other way.
#pragma once

#include "platform/base/DateTime.h"

namespace platform {

class Clock {
 public:
  static DateTime Now();
  static void Set(DateTime now);
  static void Advance(TimeSpan by);
  static void UseSystem();
  static bool IsSet();
};

}  // namespace platform
