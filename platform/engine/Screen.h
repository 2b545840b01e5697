// engine::Screen: the size of the screen (or window) in pixels, set by the backend. Screen
// coordinates have their origin at the bottom-left corner, x to the right and y up, as
// engines report pointer positions. Headless runs use the 750 x 1334 design size.
//
// A backend only reports sizes; whoever fits the game to the screen listens for changes.
#pragma once

#include <functional>

namespace engine {

class Screen {
 public:
  using SizeListener = std::function<void(int width, int height)>;

  static int width();
  static int height();
  // Listeners hear of a new size after it is set, and not of a Set to the same size.
  static void Set(int width, int height);

  // A token for RemoveSizeListener; never 0.
  static int AddSizeListener(SizeListener listener);
  static void RemoveSizeListener(int token);
};

}  // namespace engine
