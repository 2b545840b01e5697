// engine::Screen: the size of the screen (or window) in pixels, set by the backend. Screen
// coordinates have their origin at the bottom-left corner, x to the right and y up, as
// engines report pointer positions. Headless runs use the 750 x 1334 design size.
#pragma once

namespace engine {

class Screen {
 public:
  static int width();
  static int height();
  static void Set(int width, int height);
};

}  // namespace engine
