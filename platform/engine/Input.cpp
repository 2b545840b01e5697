/*
 * Turns queued pointer and key events into the state that the game polls each frame. Backend calls
 * only append to the queue; BeginFrame applies events until one would hide an earlier edge and
 * leaves the rest for later frames. Down and up flags last one frame, while held state and
 * position carry over. There is no locking, so feeding and reading must share a thread.
 */
#include "platform/engine/Input.h"

#include <bitset>
#include <deque>

namespace engine {

namespace {

constexpr std::size_t kKeys = 16;

struct Event {
  enum Kind { Down, Move, Up, KeyDown, KeyUp } kind;
  glm::vec2 position{0.0f};
  KeyCode key = KeyCode::Escape;
};

struct State {
  std::deque<Event> queue;
  glm::vec2 position{0.0f};
  bool held = false, down = false, up = false;
  std::bitset<kKeys> keysHeld, keysDown, keysUp;
  bool multiTouch = true;
};

State& S() {
  static State s;
  return s;
}

// The remainder keeps the index inside the bitset, whose test and set throw when out of range. A
// key numbered 16 would share the slot of key 0.
std::size_t Index(KeyCode key) {
  return static_cast<std::size_t>(key) % kKeys;
}

}  // namespace

bool Input::GetMouseButtonDown(int button) {
  return button == 0 && S().down;
}
bool Input::GetMouseButton(int button) {
  return button == 0 && S().held;
}
bool Input::GetMouseButtonUp(int button) {
  return button == 0 && S().up;
}
glm::vec3 Input::mousePosition() {
  return {S().position, 0.0f};
}
bool Input::GetKeyDown(KeyCode key) {
  return S().keysDown.test(Index(key));
}
bool Input::GetKey(KeyCode key) {
  return S().keysHeld.test(Index(key));
}
bool Input::GetKeyUp(KeyCode key) {
  return S().keysUp.test(Index(key));
}
bool Input::multiTouchEnabled() {
  return S().multiTouch;
}
void Input::multiTouchEnabled(bool value) {
  S().multiTouch = value;
}

void Input::PointerDown(glm::vec2 p) {
  S().queue.push_back({Event::Down, p, {}});
}
void Input::PointerMove(glm::vec2 p) {
  S().queue.push_back({Event::Move, p, {}});
}
void Input::PointerUp(glm::vec2 p) {
  S().queue.push_back({Event::Up, p, {}});
}
void Input::KeyDown(KeyCode key) {
  S().queue.push_back({Event::KeyDown, {}, key});
}
void Input::KeyUp(KeyCode key) {
  S().queue.push_back({Event::KeyUp, {}, key});
}

void Input::BeginFrame() {
  State& s = S();
  s.down = s.up = false;
  s.keysDown.reset();
  s.keysUp.reset();
  bool pointerEdge = false;
  std::bitset<kKeys> keyEdge;
  // A queued press, release and press take three frames: down, then up, then down again.
  while (!s.queue.empty()) {
    // The event is copied and popped only after it is applied, so a break leaves it at the front
    // for the next frame.
    const Event e = s.queue.front();
    if (e.kind == Event::Move) {
      if (pointerEdge) break;  // the press point is what this frame's hit test must see
      s.position = e.position;
    } else if (e.kind == Event::Down || e.kind == Event::Up) {
      const bool press = e.kind == Event::Down;
      if (press == s.held) {  // a repeated press or a stray release moves the pointer only
        s.position = e.position;
      } else {
        if (pointerEdge) break;  // the next edge belongs to the next frame
        pointerEdge = true;
        s.position = e.position;
        s.held = press;
        (press ? s.down : s.up) = true;
      }
    } else {
      const std::size_t k = Index(e.key);
      const bool press = e.kind == Event::KeyDown;
      // Auto-repeat of a held key matches the stored state and is dropped without a new edge.
      if (press != s.keysHeld.test(k)) {
        // A second change of the same key waits, and so does everything queued behind it, which
        // keeps the order. Different keys may change in one frame.
        if (keyEdge.test(k)) break;
        keyEdge.set(k);
        s.keysHeld.set(k, press);
        (press ? s.keysDown : s.keysUp).set(k);
      }
    }
    s.queue.pop_front();
  }
}

// This also drops unread events and turns multi-touch back on.
void Input::Reset() {
  S() = State{};
}

}  // namespace engine
