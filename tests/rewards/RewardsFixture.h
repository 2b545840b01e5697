// Shared set-up for the award and withdraw screen suites: the game's board running headless
// with the level session on an in-memory save (levelcheck's harness), the scripted host wired
// to the scene's answer receivers, a silent audio player and a fresh UI root with the real
// "MainPanel" package. The screens these suites do not own (main, in-level, wheel) are
// stand-ins that only count their shows, so the award screens are checked on their own terms.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/account/WeChatContral.h"
#include "game/account/WeChat_AndroidHelps.h"
#include "game/account/Wechat.h"
#include "game/harness/PuzzleHarness.h"
#include "game/host/AdControl.h"
#include "game/host/AndroidControl.h"
#include "game/host/AndroidHelper.h"
#include "game/puzzle/MyGameManager.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiManager.h"
#include "platform/audio/SilentPlayer.h"
#include "platform/engine/Messages.h"
#include "platform/engine/Scene.h"
#include "platform/native/ScriptedHost.h"
#include "platform/tween/TweenEngine.h"
#include "platform/uikit/Package.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/testing/Tap.h"
#include "tests/ui/support/ScreenWorld.h"
#include "tests/ui/support/WindowTap.h"

// A screen of someone else's: an empty full-screen pane, counting its shows.
template <const char* kWinName>
class StandInView : public UiBase {
 public:
  static inline int shows = 0;
  std::string WinName() const override { return kWinName; }
  std::string PanelName() const override { return "MainPanel"; }

 protected:
  void OnInit() override {
    uikit::Window::OnInit();
    SetName(WinName());
    auto pane = std::make_unique<uikit::Component>();
    pane->SetSize(750, 1334);
    SetContentPane(std::move(pane));
  }
  void OnShown() override {
    UiBase::OnShown();
    ++shows;
  }
};

inline constexpr char kMainView[] = "MainView";
inline constexpr char kGameView[] = "GameView";
inline constexpr char kZhuanpanView[] = "ZhuanpanView";
using MainStandIn = StandInView<kMainView>;
using GameStandIn = StandInView<kGameView>;
using WheelStandIn = StandInView<kZhuanpanView>;

class RewardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainStandIn::shows = GameStandIn::shows = WheelStandIn::shows = 0;
    UiClassRegistry::Register<MainStandIn>("MainView");
    UiClassRegistry::Register<GameStandIn>("GameView");
    UiClassRegistry::Register<WheelStandIn>("ZhuanpanView");
    engine::Messages::Reset();
    Wechat::Depose();
    WeChatContral::Depose();
    AndroidControl::Depose();
    AdControl::Depose();
    board_.emplace(RG_ASSETS_DIR, StartLevel());
    MyGameInfo::isVedioing = false;

    host = ui_testing::WireScreens(*engine::Scene::Current(), RG_ASSETS_DIR);
    auto silent = std::make_unique<audio::SilentPlayer>();
    sounds = silent.get();
    audio::SetPlayer(std::move(silent));
    host->Clear();
  }

  void TearDown() override {
    tween::Default().KillAll();
    UiManager::Depose();
    uikit::Root::ResetMain();
    uikit::Packages::Clear();
    MyGameManager::ShowWind = nullptr;
    MyGameManager::IsOpenWindow = nullptr;
    WeChatContral::Depose();
    Wechat::Depose();
    AdControl::Depose();
    AndroidControl::Depose();
    native::InstallHost(nullptr);
    board_.reset();
    MyGameInfo::Depose();
    engine::Messages::Reset();
    audio::SetPlayer(nullptr);
  }

  // currLevel when the board starts.
  virtual int StartLevel() const { return 5; }

  static MyGameInfo& info() { return MyGameInfo::Instance(); }
  static UiManager& ui() { return UiManager::Instance(); }
  template <typename T>
  static T& Window(const std::string& name) {
    T* w = ui().GetWindowAs<T>(name);
    if (w == nullptr) throw std::logic_error(name + " was never opened");
    return *w;
  }
  static bool Open(const std::string& name) { return ui().IsOpenWindow(name); }
  static bool Tap(const std::string& window, std::string_view child) {
    return TapWindowChild(window, child).reached;
  }
  static void Advance(float seconds) { uikit::testing::Advance(seconds); }

  // The host's answers: an ad, or the oldest open WeChat request.
  void Ad(const std::string& method) { host->Send(AndroidHelper::kObjectName, method); }
  void WeChatDone(const std::string& text) {
    host->Send(WeChat_AndroidHelps::kObjectName, "OnCompleteCallback", text);
  }
  void WeChatFail(const std::string& text = {}) {
    host->Send(WeChat_AndroidHelps::kObjectName, "OnFaildCallback", text);
  }
  // The arguments of every call of a host method, as text.
  std::vector<std::string> CallsOf(std::string_view method) const {
    std::vector<std::string> out;
    for (const auto& c : host->CallsTo(method))
      out.push_back(native::ToText(c.args));
    return out;
  }

  native::ScriptedHost* host = nullptr;
  audio::SilentPlayer* sounds = nullptr;

 private:
  std::optional<levelcheck::PuzzleHarness> board_;
};
