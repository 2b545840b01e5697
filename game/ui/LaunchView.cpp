/*
 * Runs the launch window from bar animation to scene change: the finished tween calls LoadGame,
 * which listens for the new scene and then hides the window. At most one listener is held at a
 * time.
 */
#include "game/ui/LaunchView.h"

#include "game/ui/UiClassRegistry.h"
#include "platform/base/Log.h"
#include "platform/engine/Runtime.h"

RG_UI_CLASS(LaunchView);

namespace {
engine::Runtime*& SceneRuntime() {
  static engine::Runtime* runtime = nullptr;
  return runtime;
}
}  // namespace

LaunchView::~LaunchView() {
  Unsubscribe();
}

void LaunchView::UseRuntime(engine::Runtime* runtime) {
  SceneRuntime() = runtime;
}

void LaunchView::OnInit() {
  UiBase::OnInit();
  Bar("n1").SetValue(0);
}

void LaunchView::OnShown() {
  UiBase::OnShown();
  Bar("n1").TweenValue(100, kFillSeconds).OnComplete([this] { LoadGame(); });
}

void LaunchView::LoadGame() {
  engine::Runtime* runtime = SceneRuntime();
  if (runtime == nullptr) {
    platform::Log::Error("LaunchView: no runtime to load the game scene with");
    return;
  }
  Unsubscribe();
  listenedRuntime_ = runtime;
  // Listening starts before the load is requested, so a scene swapped at once is noticed too.
  sceneListener_ = runtime->AddSceneLoadedListener([this](engine::Scene&) {
    Unsubscribe();
    DoHideAnimation();
  });
  // Inside a frame the runtime swaps the scene at the frame's end.
  runtime->LoadScene("Scenes/MainGame");
}

void LaunchView::Unsubscribe() {
  // The remembered runtime is used only while it is still the registered one; after UseRuntime
  // replaced or cleared it, the pointer may dangle.
  if (sceneListener_ != 0 && listenedRuntime_ != nullptr && listenedRuntime_ == SceneRuntime())
    listenedRuntime_->RemoveSceneLoadedListener(sceneListener_);
  sceneListener_ = 0;
  listenedRuntime_ = nullptr;
}
