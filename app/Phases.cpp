#include "app/Phases.h"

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

// Hands the primary pointer to the UI root once a frame, before the scene's components run,
// so the toolkit's "touch is over the UI" flag is set when scene code reads it. Engine
// positions count from the bottom-left, the toolkit's from the top-left.
void FeedUiPointer() {
  const glm::vec3 p = engine::Input::mousePosition();
  const uikit::Vec2 px{p.x, static_cast<float>(engine::Screen::height()) - p.y};
  uikit::Root::Main().UpdatePointer(engine::Input::GetMouseButton(0), px);
}

}  // namespace

void InstallGamePhases(engine::Runtime& runtime) {
  runtime.AddPhase(engine::Phase::UI, "ui toolkit", &FeedUiPointer);
  runtime.AddPhase(engine::Phase::Tweens, "tweens", [] {
    tween::Default().Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
  });
  runtime.AddPhase(engine::Phase::Tweens, "audio delays",
                   [] { audio::Player().Update(engine::Time::unscaledDeltaTime()); });
  RopeSolver::AddPhase(runtime);
  pool::PoolManager::Install(runtime);
}

}  // namespace app
