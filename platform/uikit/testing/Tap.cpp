/*
 * Drives a root's pointer from code: it finds a child by path, aims at its centre, and sends a
 * press and release through the same entry points as real input. Results tell what was hit and
 * whether that lies in the intended child, so a covered control shows up as not reached. Advance
 * steps the default tween engine by fixed frames.
 */
#include "platform/uikit/testing/Tap.h"

#include <cmath>

#include "platform/tween/TweenEngine.h"

namespace uikit::testing {

namespace {

const Object& Find(const Component& scope, std::string_view path) {
  const Object* child = scope.GetChildByPath(path);
  if (child == nullptr) {
    throw TapError("tap: " + (scope.Name().empty() ? std::string("<component>") : scope.Name()) +
                   " has no child " + std::string(path));
  }
  return *child;
}

// True for the child itself or anything below it, since a hit usually lands on a deeper part such
// as a label.
bool Inside(const Object* hit, const Object& child) {
  for (const Object* o = hit; o != nullptr; o = o->Parent()) {
    if (o == &child) return true;
  }
  return false;
}

}  // namespace

Vec2 CentreOf(const Component& scope, std::string_view path) {
  const Object& child = Find(scope, path);
  return child.LocalToGlobal({child.Width() * 0.5f, child.Height() * 0.5f});
}

Object* TapAt(Root& root, Vec2 point) {
  // Taken before the tap, whose listeners may change the tree. They may also destroy the hit
  // object, so compare the returned pointer before relying on it.
  Object* hit = root.HitTest(point);
  const Vec2 px = root.RootToScreen(point);
  root.PointerDown(px);
  root.PointerUp(px);
  return hit;
}

TapResult Tap(Root& root, const Component& scope, std::string_view path) {
  const Object& child = Find(scope, path);
  const Vec2 centre = CentreOf(scope, path);
  TapResult result;
  result.hit = root.HitTest(centre);
  result.reached = Inside(result.hit, child);
  // The tap is sent even when the child was not reached, so whatever covers it receives the click.
  TapAt(root, centre);
  return result;
}

TapResult TapItem(Root& root, const Component& scope, std::string_view path, int index) {
  // A path that names something other than a component ends in the same error as a bad index.
  const auto* list = dynamic_cast<const Component*>(&Find(scope, path));
  const Object* item = list ? list->GetChildAt(index) : nullptr;
  if (item == nullptr) {
    throw TapError("tap: " + scope.Name() + "." + std::string(path) + " has no item " +
                   std::to_string(index));
  }
  const Vec2 centre = item->LocalToGlobal({item->Width() * 0.5f, item->Height() * 0.5f});
  TapResult result;
  result.hit = root.HitTest(centre);
  result.reached = Inside(result.hit, *item);
  TapAt(root, centre);
  return result;
}

TapResult Press(Root& root, const Component& scope, std::string_view path) {
  const Object& child = Find(scope, path);
  const Vec2 centre = CentreOf(scope, path);
  TapResult result;
  result.hit = root.HitTest(centre);
  result.reached = Inside(result.hit, child);
  root.PointerDown(root.RootToScreen(centre));
  return result;
}

void Release(Root& root) {
  // Releases at the last pointer position, so the release itself adds no movement.
  root.PointerUp(root.RootToScreen(root.PointerPosition()));
}

void Advance(float seconds, float dt) {
  // Rounds up to whole frames: 0.25 s at 0.1 gives 3. The small offset absorbs float error, so a
  // quotient of 3.00001 gives 3 frames and not 4. dt must be above zero.
  const int frames = static_cast<int>(std::ceil(seconds / dt - 1e-4f));
  for (int i = 0; i < frames; ++i)
    tween::Default().Update(dt, dt);
}

}  // namespace uikit::testing
