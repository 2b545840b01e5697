// uikit::testing: drive the UI as a finger would, through the real hit test. Tap presses and
// releases at the centre of a named child (a dotted path: "btnTixian.txtGold") of a window
// or any component, feeding the root in screen pixels, so a hidden, untouchable or covered
// child is not reached. A missing child throws, naming the scope and the child.
// Used by tests and the automation mode.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/uikit/Component.h"
#include "platform/uikit/Root.h"

namespace uikit::testing {

class TapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TapResult {
  Object* hit = nullptr;  // what the hit test found at the centre (none: nothing)
  bool reached = false;   // the hit object is the child or lies inside it
};

// The child's centre in root coordinates; throws TapError when the child is missing.
Vec2 CentreOf(const Component& scope, std::string_view path);
TapResult Tap(Root& root, const Component& scope, std::string_view path);
// Taps the index-th child of the component at `path` (list items: TapItem(root, pane, "list", 2)).
TapResult TapItem(Root& root, const Component& scope, std::string_view path, int index);
// Press and release at a point in root coordinates; answers what was hit.
Object* TapAt(Root& root, Vec2 point);
// Press at the child's centre and hold (touch-begin only); Release lets go where it was.
TapResult Press(Root& root, const Component& scope, std::string_view path);
void Release(Root& root);

// Runs frames of the game's tween engine (UI tweens and transitions), dt each.
void Advance(float seconds, float dt = 1.0f / 60.0f);

}  // namespace uikit::testing
