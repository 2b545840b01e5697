// automation::Driver: a player's hands on the running game, shared by scripts and self-play.
// UI objects are found by window and child names and touched at the centre of their
// rectangle; holes are touched where the main camera shows them. Every touch goes through
// engine::Input, so the UI hit test and the handle controller see what a finger would do.
#pragma once

#include <optional>
#include <string>

#include <glm/vec2.hpp>

class UiBase;
namespace uikit {
class Object;
}
namespace app {
class GameProcess;
}

namespace automation {

class Driver {
 public:
  explicit Driver(app::GameProcess& game) : game_(game) {}

  app::GameProcess& Game() const { return game_; }

  // A window made so far (open or not), or nullptr.
  UiBase* Window(const std::string& name) const;
  bool IsOpen(const std::string& name) const;
  // "WINDOW/CHILD/..."; nullptr with the reason in `why`.
  uikit::Object* Find(const std::string& path, std::string& why) const;
  // Also nullptr when the window is closed or the object is hidden.
  uikit::Object* FindShown(const std::string& path, std::string& why) const;

  // Engine screen points (pixels from the bottom-left).
  glm::vec2 ScreenPointOf(const uikit::Object& object) const;
  std::optional<glm::vec2> HolePoint(int hole, std::string& why) const;
  int HoleCount() const;
  // The hole holding the handle of `rope`, or -1.
  int HoleOf(int rope) const;

  // A press now, seen in the next frame (one frame runs).
  void Press(glm::vec2 at);
  // A press and, a frame later, the release.
  void Tap(glm::vec2 at);
  void Release();
  // Taps a shown object; false (with `why`) when it cannot be tapped.
  bool TapPath(const std::string& path, std::string& why);
  void Frames(int n);

 private:
  app::GameProcess& game_;
};

}  // namespace automation
