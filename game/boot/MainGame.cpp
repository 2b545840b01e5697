#include "game/boot/MainGame.h"

#include <algorithm>
#include <vector>

#include "game/account/WeChatContral.h"
#include "game/account/WeChat_AndroidHelps.h"
#include "game/boot/Logo.h"
#include "game/host/AdControl.h"
#include "game/host/AndroidControl.h"
#include "game/host/AndroidHelper.h"
#include "game/puzzle/MyGameManager.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/state/AudioSettings.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UiManager.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessStatics.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/store/SaveFile.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/Window.h"

namespace {

const platform::ResetOnStop resetRunning([] { MainGame::m_this = nullptr; });

// The session and the ad facade reach the window registry through these seams; start-up
// fills in the ones nobody has filled yet.
void ConnectWindowRegistry() {
  if (!MyGameManager::ShowWind)
    MyGameManager::ShowWind = [](const std::string& name) { UiManager::Instance().ShowWind(name); };
  if (!MyGameManager::IsOpenWindow) {
    MyGameManager::IsOpenWindow = [](const std::string& name) {
      return UiManager::Instance().IsOpenWindow(name);
    };
  }
  AndroidControl::SetWindowOpener([](const std::string& name) {
    // A host answer can arrive before start-up has entered the panel (the first frame of a
    // restarted app): there is nothing to open the window from yet.
    if (!PanelManager::HasInstance() || PanelManager::Instance().CurrentScene == nullptr) {
      platform::Log::Warning("界面尚未就绪，忽略打开窗口:" + name);
      return;
    }
    UiManager::Instance().ShowWind(name);
  });
  // A normal level is played on the in-level screen only: under the main screen or any other
  // window its win would have no listener. Challenges are played under the main screen.
  if (!RopeHandleControl::touchOverUI) {
    RopeHandleControl::touchOverUI = [] {
      uikit::Root& root = uikit::Root::Main();
      if (root.IsTouchOverUI()) return true;
      if (!MyGameManager::HasInstance() || MyGameManager::Instance().isChallengeLevel) return false;
      const uikit::Window* top = root.TopWindow();
      return top != nullptr && top->Name() != "GameView";
    };
  }
}

// The host addresses its answers to these objects by name; a scene without them still gets
// its answers.
void EnsureHostReceivers(engine::Scene& scene) {
  if (scene.FindPath(AndroidHelper::kObjectName) == nullptr)
    scene.CreateObject(AndroidHelper::kObjectName).AddComponent<AndroidHelper>();
  if (scene.FindPath(WeChat_AndroidHelps::kObjectName) == nullptr)
    WeChat_AndroidHelps::Create(scene);
}

}  // namespace

void MainGame::Register() {
  engine::ComponentRegistry::Register<MainGame>("MainGame");
  engine::ComponentRegistry::Register<Logo>("Logo");
}

float MainGame::FieldOfView(int width, int height) {
  return PlanScale(width, height) * kDesignFieldOfView;
}

// A taller screen sees more above and below the board. A wider one keeps the design's height,
// as the UI does (its bars stay where they were authored): narrowing the view there would push
// the stand and the holes under the bars.
float MainGame::PlanScale(int width, int height) {
  return std::max(1.0f, static_cast<float>(height) * kDesignAspect / static_cast<float>(width));
}

void MainGame::Load(engine::Fields& fields) {
  fields.Get("click", click);
  fields.Get("plan", plan);
}

void MainGame::Awake() {
  m_this = this;
  engine::Time::targetFrameRate(60);
  if (engine::Camera::main() == nullptr)
    platform::Log::Warning("MainGame: the scene has no main camera");
  if (plan != nullptr) planAuthored_ = plan->transform().localScale();
  FitToScreen(engine::Screen::width(), engine::Screen::height());
  if (screenListener_ == 0)
    screenListener_ = engine::Screen::AddSizeListener(
        [this](int width, int height) { FitToScreen(width, height); });
  MyGameInfo::Instance().OnInit();
  engine::Input::multiTouchEnabled(false);
  ConnectWindowRegistry();
  if (engine::Scene* scene = engine::Scene::Current()) EnsureHostReceivers(*scene);
}

void MainGame::Start() {
  audio::Player().SetButtonSound(click);
  uikit::RootConfig& ui = uikit::Root::Main().Config();
  ui.buttonSound = click;
  ui.playSound = [](const std::string& sound, float volume) {
    audio::Player().PlaySound(sound, volume);
  };

  // Before the first sound: a muted player hears nothing of the start.
  ApplyAudioSettings();
  MyGameManager::Instance().OnInit();
  PanelManager::Instance().GoToPanel("MainPanel");
  audio::Player().PlayMusic("bg", 1.0f, 0.0f, true);

  AdControl::Instance().ShowSplash();
  MyGameInfo& info = MyGameInfo::Instance();
  if (info.IsFristLogin() != 0) {
    WeChatContral::Instance().mInit();
  } else {
    AdControl::Instance().SendEvent("FristEnterGameLoading");
    WeChatContral::Instance().Init();
    info.FirstLoginData(info.today);
    store::SaveFile::Default().Objects().SetIntList(kSignInListKey, std::vector<int>{});
    info.IsFristLogin(1);
  }
  MyGameInfo::isVedioing = false;
}

void MainGame::Update() {
  if (!engine::Input::BackDown()) return;
  AdControl::Instance().ShowIntAd("exit_game");
  UiManager::Instance().ShowWind("ExitView");
}

void MainGame::OnApplicationPause(bool paused) {
  if (paused) {
    platform::Log::Info("进入后台");
    return;
  }
  if (!MyGameInfo::isVedioing) AdControl::Instance().ShowIntAd("game_awaken");
}

// A scene dropped without its end still must not leave the screen a listener to a dead object.
MainGame::~MainGame() {
  if (screenListener_ != 0) engine::Screen::RemoveSizeListener(screenListener_);
}

void MainGame::OnDestroy() {
  if (screenListener_ != 0) engine::Screen::RemoveSizeListener(screenListener_);
  screenListener_ = 0;
  if (m_this == this) m_this = nullptr;
}

// The camera, the board and the UI root follow the screen's shape (the UI's content scale
// follows its size).
void MainGame::FitToScreen(int width, int height) {
  if (engine::Camera* camera = engine::Camera::main())
    camera->fieldOfView(FieldOfView(width, height));
  uikit::Root::Main().SetScreenSize(static_cast<float>(width), static_cast<float>(height));
  if (plan != nullptr) plan->transform().localScale(planAuthored_ * PlanScale(width, height));
}
