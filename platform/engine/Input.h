// engine::Input: the primary pointer and keys as the game reads them each frame. A backend
// (window, automation, test) feeds events at any time on the main thread; the runtime's input
// phase applies them at the start of a frame, in order, up to the first press or release edge,
// so a press and release fed together are seen in two frames as on a touch screen, and the
// position in the frame of a press is where the press happened. Escape is the
// Back key. Positions are screen pixels from the bottom-left corner.
#pragma once

#include <glm/glm.hpp>

namespace engine {

enum class KeyCode {
  Escape,
  Space,
  Return,
  Backspace,
  Tab,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow
};

class Input {
 public:
  // Button 0 is the primary pointer (mouse or first finger); other buttons never press.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static glm::vec3 mousePosition();  // z is 0
  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool BackDown() { return GetKeyDown(KeyCode::Escape); }
  static bool multiTouchEnabled();
  static void multiTouchEnabled(bool value);

  // --- backend side ---
  static void PointerDown(glm::vec2 position);
  static void PointerMove(glm::vec2 position);
  static void PointerUp(glm::vec2 position);
  static void KeyDown(KeyCode key);
  static void KeyUp(KeyCode key);
  static void PressBack() {
    KeyDown(KeyCode::Escape);
    KeyUp(KeyCode::Escape);
  }

  // --- runtime side ---
  static void BeginFrame();
  static void Reset();
};

}  // namespace engine
