// Shared set-up for the level-flow screen suites: the game's board running headless with the
// level session on an in-memory save (levelcheck's harness), the scripted host wired to the
// scene's answer receivers, the clock fixed, and a fresh UI root with the real "MainPanel"
// package. The windows these screens open but do not own (awards, withdraw, reward features)
// are stand-ins that only count their shows, so each screen is checked on its own terms.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/account/WeChatContral.h"
#include "game/account/WeChat_AndroidHelps.h"
#include "game/account/Wechat.h"
#include "game/harness/PuzzleHarness.h"
#include "game/host/AdControl.h"
#include "game/host/AndroidControl.h"
#include "game/host/AndroidHelper.h"
#include "game/puzzle/MyGameManager.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiClassRegistry.h"
#include "game/ui/UiManager.h"
#include "platform/base/Clock.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Messages.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoader.h"
#include "platform/native/ScriptedHost.h"
#include "platform/tween/TweenEngine.h"
#include "platform/uikit/Package.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/testing/Tap.h"
#include "tests/ui/support/ScreenWorld.h"
#include "tests/ui/support/WindowTap.h"

namespace screens_test {

inline std::map<std::string, int>& Shows() {
  static std::map<std::string, int> shows;
  return shows;
}

// A window of someone else's: an empty full-screen pane that counts its shows.
template <const char* kName>
class StandIn : public UiBase {
 public:
  std::string WinName() const override { return kName; }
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
    ++Shows()[kName];
  }
};

// The scene's start-up component, silent: these suites build the pieces start-up would.
class QuietStartUp : public engine::Component {
 public:
  void Load(engine::Fields& fields) override {
    (void)fields.Raw("click");
    (void)fields.Raw("plan");
  }
};

inline constexpr char kHongBaoNewView[] = "HongBaoNewView";
inline constexpr char kAcquireAnimView[] = "AcquireAnimView";
inline constexpr char kObtainView[] = "ObtainView";
inline constexpr char kWithdrawView[] = "WithdrawView";
inline constexpr char kSignInView[] = "SignInView";
inline constexpr char kZhuanpanView[] = "ZhuanpanView";
inline constexpr char kCompoundView[] = "CompoundView";
inline constexpr char kHongBaoRainView[] = "HongBaoRainView";
inline constexpr char kDividendView[] = "DividendView";
inline constexpr char kGiftView[] = "GiftView";
inline constexpr char kGetChallengeView[] = "GetChallengeView";

inline void RegisterStandIns() {
  UiClassRegistry::Register<StandIn<kHongBaoNewView>>(kHongBaoNewView);
  UiClassRegistry::Register<StandIn<kAcquireAnimView>>(kAcquireAnimView);
  UiClassRegistry::Register<StandIn<kObtainView>>(kObtainView);
  UiClassRegistry::Register<StandIn<kWithdrawView>>(kWithdrawView);
  UiClassRegistry::Register<StandIn<kSignInView>>(kSignInView);
  UiClassRegistry::Register<StandIn<kZhuanpanView>>(kZhuanpanView);
  UiClassRegistry::Register<StandIn<kCompoundView>>(kCompoundView);
  UiClassRegistry::Register<StandIn<kHongBaoRainView>>(kHongBaoRainView);
  UiClassRegistry::Register<StandIn<kDividendView>>(kDividendView);
  UiClassRegistry::Register<StandIn<kGiftView>>(kGiftView);
  UiClassRegistry::Register<StandIn<kGetChallengeView>>(kGetChallengeView);
}

}  // namespace screens_test

class ScreensTest : public ::testing::Test {
 protected:
  static inline const platform::DateTime kNow = platform::DateTime::FromCivil(2026, 3, 10, 9, 0, 0);

  void SetUp() override {
    screens_test::Shows().clear();
    screens_test::RegisterStandIns();
    engine::ComponentRegistry::Register<screens_test::QuietStartUp>("MainGame");
    platform::Clock::Set(kNow);
    engine::Application::Reset();
    engine::Messages::Reset();
    Wechat::Depose();
    WeChatContral::Depose();
    AndroidControl::Depose();
    AdControl::Depose();
    board_.emplace(RG_ASSETS_DIR, StartLevel());
    info().playerLevel(StartLevel());
    MyGameInfo::isVedioing = false;

    host = ui_testing::WireScreens(*engine::Scene::Current(), RG_ASSETS_DIR);
    AndroidControl::SetWindowOpener(
        [](const std::string& n) { UiManager::Instance().ShowWind(n); });
    host->Clear();
  }

  void TearDown() override {
    tween::Default().KillAll();
    UiManager::Depose();
    uikit::Root::ResetMain();
    uikit::Packages::Clear();
    MyGameManager::ShowWind = nullptr;
    MyGameManager::IsOpenWindow = nullptr;
    AndroidControl::SetWindowOpener(nullptr);
    WeChatContral::Depose();
    Wechat::Depose();
    AdControl::Depose();
    AndroidControl::Depose();
    native::InstallHost(nullptr);
    board_.reset();
    MyGameInfo::Depose();
    engine::Messages::Reset();
    engine::Application::Reset();
    platform::Clock::UseSystem();
  }

  // currLevel and playerLevel when the board starts.
  virtual int StartLevel() const { return 5; }

  levelcheck::PuzzleHarness& board() { return *board_; }
  static MyGameInfo& info() { return MyGameInfo::Instance(); }
  static MyGameManager& session() { return MyGameManager::Instance(); }
  static UiManager& ui() { return UiManager::Instance(); }
  static void Show(const std::string& name) { ui().ShowWind(name); }
  static bool Open(const std::string& name) { return ui().IsOpenWindow(name); }
  static int Shows(const std::string& name) { return screens_test::Shows()[name]; }
  template <typename T = UiBase>
  static T& Window(const std::string& name) {
    T* w = ui().GetWindowAs<T>(name);
    if (w == nullptr) throw std::logic_error(name + " was never opened");
    return *w;
  }
  // Whether a tap at the child's centre reached it (and so ran its handler).
  static bool Tap(const std::string& window, std::string_view child) {
    return TapWindowChild(window, child).reached;
  }
  static const std::string& Text(const std::string& window, std::string_view child) {
    return Window(window).Txt(child).Text();
  }
  static bool Shown(const std::string& window, std::string_view child) {
    return Window(window).Get(child).IsShownHere();
  }
  static bool Touchable(const std::string& window, std::string_view child) {
    return Window(window).Get(child).Touchable();
  }
  // UI time only: tweens and transitions, not the board.
  static void Advance(float seconds) { uikit::testing::Advance(seconds); }

  void Ad(const std::string& method) { host->Send(AndroidHelper::kObjectName, method); }
  // The arguments of every call of a host method, as text: "(Levelstart, 5)".
  std::vector<std::string> CallsOf(std::string_view method) const {
    std::vector<std::string> out;
    for (const auto& c : host->CallsTo(method))
      out.push_back(native::ToText(c.args));
    return out;
  }
  int Events(const std::string& args) const {
    int n = 0;
    for (const auto& a : CallsOf("umengOnEvent"))
      n += a == args ? 1 : 0;
    return n;
  }

  native::ScriptedHost* host = nullptr;

 private:
  std::optional<levelcheck::PuzzleHarness> board_;
};
