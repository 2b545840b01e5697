#include "app/Phases.h"

#include <memory>

#include "game/puzzle/RopeSolver.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/engine/Input.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/pool/PoolManager.h"
#include "platform/tween/TweenEngine.h"
#include "platform/uikit/Root.h"

namespace app {

namespace {

// Hands the primary pointer to the UI root once a frame, so the toolkit's "touch is over
// the UI" flag is set before scene code reads it.
class UiPointerFeed {
 public:
  void operator()() {
    uikit::Root& root = uikit::Root::Main();
    const glm::vec3 p = engine::Input::mousePosition();
    const uikit::Vec2 px{p.x, static_cast<float>(engine::Screen::height()) - p.y};
    if (engine::Input::GetMouseButtonDown(0)) {
      root.PointerDown(px);
    } else if (engine::Input::GetMouseButtonUp(0)) {
      if (px != last_) root.PointerMove(px);
      root.PointerUp(px);
    } else if (engine::Input::GetMouseButton(0) && px != last_) {
      root.PointerMove(px);
    }
    last_ = px;
  }

 private:
  uikit::Vec2 last_{-1, -1};
};

}  // namespace

void InstallGamePhases(engine::Runtime& runtime) {
  runtime.AddPhase(engine::Phase::UI, "ui toolkit",
                   [feed = std::make_shared<UiPointerFeed>()] { (*feed)(); });
  runtime.AddPhase(engine::Phase::Tweens, "tweens", [] {
    tween::Default().Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
  });
  runtime.AddPhase(engine::Phase::Tweens, "audio delays",
                   [] { audio::Player().Update(engine::Time::unscaledDeltaTime()); });
  RopeSolver::AddPhase(runtime);
  pool::PoolManager::Install(runtime);
}

}  // namespace app
