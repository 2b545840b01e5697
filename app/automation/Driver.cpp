/*
 * Turns names and hole numbers into screen points and feeds them to the engine's input as pointer
 * events. Find walks from a window's content pane down through its children, FindShown adds the
 * checks for visibility, and ScreenPointOf or HolePoint gives the place to touch. Press, Tap and
 * Release queue input and run the frame that consumes it, so the game can change or even stop
 * within these calls. Pointers obtained earlier should not be used after one.
 */
#include "app/automation/Driver.h"

#include <optional>
#include <string_view>
#include <vector>

#include "app/GameProcess.h"
#include "game/puzzle/MyGameManager.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/ui/UiManager.h"
#include "platform/base/Text.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/uikit/List.h"
#include "platform/uikit/Root.h"

namespace automation {

namespace {

// Null before the manager exists, and also while the manager has no handle controller.
const RopeHandleControl* Handles() {
  if (!MyGameManager::HasInstance()) return nullptr;
  return MyGameManager::Instance().handleControl;
}

// A child by name, or "NAME#K": the K-th child of that name (from 0; negative counts back from
// the last), for list items and pieces made at run time, which share their component's name.
// Under a list a bare number picks the item (from 0).
uikit::Object* ChildOf(const uikit::Component& parent, const std::string& part) {
  if (dynamic_cast<const uikit::List*>(&parent) != nullptr) {
    if (const std::optional<int> index = platform::ParseInt(part)) {
      // A number out of range ends the search here; it is not tried as a child's name.
      return *index >= 0 && *index < parent.NumChildren() ? parent.GetChildAt(*index) : nullptr;
    }
  }
  // The exact name comes first, so a child whose own name contains '#' can still be reached.
  if (uikit::Object* exact = parent.GetChild(part)) return exact;
  // The last '#' splits the part, so the name before it may hold others. An empty name is refused.
  const std::size_t hash = part.rfind('#');
  if (hash == std::string::npos || hash == 0) return nullptr;
  const std::optional<int> k = platform::ParseInt(std::string_view(part).substr(hash + 1));
  if (!k) return nullptr;
  const std::string_view name = std::string_view(part).substr(0, hash);
  std::vector<uikit::Object*> named;
  for (int i = 0; i < parent.NumChildren(); ++i) {
    uikit::Object* child = parent.GetChildAt(i);
    if (child->Name() == name) named.push_back(child);
  }
  const int count = static_cast<int>(named.size());
  // With three children of the name, "#-1" gives 3 - 1 = 2, the last one, and "#-4" gives -1,
  // which finds nothing.
  const int index = *k < 0 ? count + *k : *k;
  return index >= 0 && index < count ? named[static_cast<std::size_t>(index)] : nullptr;
}

}  // namespace

UiBase* Driver::Window(const std::string& name) const {
  if (!game_.Running() || !UiManager::HasInstance()) return nullptr;
  return UiManager::Instance().GetWindow(name);
}

bool Driver::IsOpen(const std::string& name) const {
  const UiBase* w = Window(name);
  return w != nullptr && w->IsShowing();
}

// Also finds objects that are hidden or in a closed window. Empty parts such as in "A//B" are
// refused before any lookup.
uikit::Object* Driver::Find(const std::string& path, std::string& why) const {
  if (!game_.Running()) {
    why = "the game is not running (start it first)";
    return nullptr;
  }
  const std::vector<std::string> parts = platform::Split(path, '/');
  for (const std::string& p : parts) {
    if (p.empty()) {
      why = "bad path '" + path + "'";
      return nullptr;
    }
  }
  UiBase* window = Window(parts[0]);
  if (window == nullptr || window->ContentPane() == nullptr) {
    why = "window '" + parts[0] + "' was never opened";
    return nullptr;
  }
  uikit::Object* o = window->ContentPane();
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // An object that is no component has no children, so a path leading through it fails like an
    // unknown name.
    auto* parent = dynamic_cast<uikit::Component*>(o);
    uikit::Object* child = parent ? ChildOf(*parent, parts[i]) : nullptr;
    if (child == nullptr) {
      why = "no object '" + parts[i] + "' in '" + path + "'";
      return nullptr;
    }
    o = child;
  }
  return o;
}

// The window is checked first, so a closed window is reported as such and not as a hidden object.
uikit::Object* Driver::FindShown(const std::string& path, std::string& why) const {
  uikit::Object* o = Find(path, why);
  if (o == nullptr) return nullptr;
  const std::string window = path.substr(0, path.find('/'));
  if (!IsOpen(window)) {
    why = "window '" + window + "' is not open";
    return nullptr;
  }
  if (!o->IsVisibleInTree()) {
    why = "'" + path + "' is hidden";
    return nullptr;
  }
  return o;
}

glm::vec2 Driver::ScreenPointOf(const uikit::Object& o) const {
  const uikit::Vec2 centre = o.WorldRect().Center();
  const uikit::Vec2 px = uikit::Root::Main().RootToScreen(centre);
  // RootToScreen counts from the top, the engine's input from the bottom, hence the flip.
  return {px.x, static_cast<float>(engine::Screen::height()) - px.y};
}

int Driver::HoleCount() const {
  const RopeHandleControl* h = Handles();
  return h ? static_cast<int>(h->points.size()) : 0;
}

// Each missing link gets its own reason. The point holds for the camera and board as they are now,
// so ask again after frames have run.
std::optional<glm::vec2> Driver::HolePoint(int hole, std::string& why) const {
  if (!game_.Running()) {
    why = "the game is not running (start it first)";
    return std::nullopt;
  }
  const RopeHandleControl* h = Handles();
  if (h == nullptr) {
    why = "the board has no holes yet";
    return std::nullopt;
  }
  if (hole < 0 || hole >= static_cast<int>(h->points.size())) {
    why = "no hole " + std::to_string(hole) + " (the board has " +
          std::to_string(h->points.size()) + ")";
    return std::nullopt;
  }
  const engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) {
    why = "the scene has no main camera";
    return std::nullopt;
  }
  const glm::vec3 p = camera->WorldToScreenPoint(h->points[hole]->position());
  return glm::vec2{p.x, p.y};
}

// The range is checked before the controller is asked; -1 also stands for having no board at all.
int Driver::HoleOf(int rope) const {
  const RopeHandleControl* h = Handles();
  if (h == nullptr || rope < 0 || rope >= static_cast<int>(h->ends.size())) return -1;
  return h->HoleOf(rope);
}

void Driver::Press(glm::vec2 at) {
  // The pointer is moved first, so that the press does not begin at its old position.
  engine::Input::PointerMove(at);
  engine::Input::PointerDown(at);
  Frames(1);
}

void Driver::Tap(glm::vec2 at) {
  Press(at);
  // The frame that took the press may have ended the game; there is then nothing to release into.
  if (!game_.Running()) return;
  engine::Input::PointerUp(at);
  Frames(1);
}

// Lets go wherever the pointer was last, which is where a drag ended.
void Driver::Release() {
  const glm::vec3 p = engine::Input::mousePosition();
  engine::Input::PointerUp({p.x, p.y});
  Frames(1);
}

bool Driver::TapPath(const std::string& path, std::string& why) {
  const uikit::Object* o = FindShown(path, why);
  if (o == nullptr) return false;
  Tap(ScreenPointOf(*o));
  return true;
}

void Driver::Frames(int n) {
  game_.Frames(n);
}

}  // namespace automation
