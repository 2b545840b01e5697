#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Backend.h"
#include "app/GameProcess.h"
#include "game/boot/MainGame.h"
#include "game/host/AndroidHelper.h"
#include "game/puzzle/MyGameManager.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/screens/BoxView.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiManager.h"
#include "platform/base/Log.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Messages.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/store/SaveFile.h"
#include "platform/tween/TweenEngine.h"
#include "platform/uikit/Root.h"

namespace {

namespace fs = std::filesystem;

TEST(MainGameFit, FieldOfViewAndBoardFollowTheAspect) {
  EXPECT_EQ(MainGame::FieldOfView(750, 1334), 40.0f);
  EXPECT_EQ(MainGame::PlanScale(750, 1334), 1.0f);
  EXPECT_NEAR(MainGame::FieldOfView(1080, 2340), 48.73f, 0.005f);
  EXPECT_NEAR(MainGame::PlanScale(1080, 2340), 1.218f, 0.0005f);
  // A wider screen keeps the design's view, as the UI keeps its height.
  EXPECT_EQ(MainGame::FieldOfView(1080, 1440), 40.0f);
  EXPECT_EQ(MainGame::PlanScale(1080, 1440), 1.0f);
}

// The real game on a save of its own, its host answering nothing (a phone's host).
class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("rg-startup-" + std::to_string(::getpid()) + "-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    app::GameConfig config;
    config.assets = RG_ASSETS_DIR;
    config.dataDir = dir_;
    backend_ = app::MakeHeadlessBackend();
    game_ = std::make_unique<app::GameProcess>(config, *backend_);
    game_->SetHostMode(app::HostMode::Scripted);
  }
  void TearDown() override {
    game_.reset();
    fs::remove_all(dir_);
  }

  int Calls(const std::string& method, const std::string& firstArg = {}) const {
    int n = 0;
    for (const native::HostCall& c : game_->HostCalls()) {
      if (c.method != method) continue;
      if (!firstArg.empty() && (c.args.empty() || native::ToText(c.args[0]) != firstArg)) continue;
      ++n;
    }
    return n;
  }

  // Row order of the preferences table: the order the keys were first written in.
  int WriteOrder(const std::string& key) const {
    sqlite3* db = nullptr;
    const std::string path = (dir_ / store::SaveFile::kFileName).string();
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM prefs WHERE key = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    const int row = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return row;
  }

  fs::path dir_;
  std::unique_ptr<app::Backend> backend_;
  std::unique_ptr<app::GameProcess> game_;
};

TEST_F(Launch, FirstLaunchRecordsItselfOnceWithTheFlagWrittenLast) {
  game_->Start();
  game_->Frames(3);
  EXPECT_EQ(Calls("umengOnEvent", "FristEnterGameLoading"), 1);
  EXPECT_EQ(Calls("CleanHbCoin"), 1);  // the account's first-start reset
  EXPECT_EQ(Calls("showSplash"), 1);
  EXPECT_EQ(MyGameInfo::Instance().IsFristLogin(), 1);
  const auto signIns = store::SaveFile::Default().Objects().GetIntList(MainGame::kSignInListKey);
  ASSERT_TRUE(signIns.has_value());
  EXPECT_TRUE(signIns->empty());
  const std::string firstLogin = MyGameInfo::Instance().FirstLoginData().ToString();
  EXPECT_FALSE(MyGameInfo::isVedioing);
  game_->Stop();

  // A run that dies before the flag is written starts as a first launch again: the flag
  // comes after the date and the sign-in list.
  EXPECT_GT(WriteOrder("fristLogin"), WriteOrder("FirstLoginData"));

  game_->Start();
  game_->Frames(3);
  EXPECT_EQ(Calls("umengOnEvent", "FristEnterGameLoading"), 1);
  EXPECT_EQ(Calls("CleanHbCoin"), 1);
  EXPECT_EQ(Calls("showSplash"), 2);
  EXPECT_EQ(MyGameInfo::Instance().FirstLoginData().ToString(), firstLogin);
}

// The game fits itself to a size the backend reports, with no window behind it; a size
// reported twice is one refit, and a stopped game hears of no size.
TEST_F(Launch, AReportedScreenSizeRefitsTheCameraTheBoardAndTheUi) {
  game_->Start();
  game_->Frames(3);
  ASSERT_NE(MainGame::m_this, nullptr);
  const engine::GameObject* plan = MainGame::m_this->plan;
  ASSERT_NE(plan, nullptr);
  const glm::vec3 designScale = plan->transform().localScale();
  engine::Screen::Set(886, 1920);
  engine::Screen::Set(886, 1920);
  const uikit::Root& root = uikit::Root::Main();
  EXPECT_EQ(root.ScreenSize().x, 886.0f);
  EXPECT_EQ(root.ScreenSize().y, 1920.0f);
  ASSERT_NE(engine::Camera::main(), nullptr);
  EXPECT_FLOAT_EQ(engine::Camera::main()->fieldOfView(), MainGame::FieldOfView(886, 1920));
  EXPECT_NEAR(plan->transform().localScale().x, designScale.x * MainGame::PlanScale(886, 1920),
              1e-5f);
  engine::Screen::Set(750, 1334);
  EXPECT_NEAR(plan->transform().localScale().x, designScale.x, 1e-5f);
  EXPECT_FLOAT_EQ(engine::Camera::main()->fieldOfView(), MainGame::kDesignFieldOfView);
  game_->Stop();
  engine::Screen::Set(600, 1300);
  engine::Screen::Set(750, 1334);
}

TEST_F(Launch, StopForgetsTheProcessAndStartFindsTheSameSave) {
  game_->Start();
  game_->Frames(3);
  ASSERT_TRUE(UiManager::HasInstance());
  MyGameInfo::Instance().Golds(42.5f);
  game_->Stop();
  EXPECT_FALSE(game_->Running());
  EXPECT_FALSE(MyGameInfo::HasInstance());
  EXPECT_FALSE(MyGameManager::HasInstance());
  EXPECT_FALSE(UiManager::HasInstance());
  EXPECT_EQ(MainGame::m_this, nullptr);
  EXPECT_TRUE(MyGameInfo::isVedioing);  // as a fresh process begins

  game_->Start();
  game_->Frames(3);
  EXPECT_FLOAT_EQ(MyGameInfo::Instance().Golds(), 42.5f);
  EXPECT_TRUE(UiManager::Instance().IsOpenWindow("GameView") ||
              UiManager::Instance().IsOpenWindow("MainView"));
}

// Every static a run leaves set goes back to its start value at a stop, through the statics'
// own registrations, and the next start fills the seams in again.
TEST_F(Launch, AStopPutsEveryProcessStaticBackAndTheNextStartFillsItIn) {
  struct Static {
    const char* name;
    std::function<void()> dirty;  // what a run may leave behind
    std::function<bool()> atStart;
  };
  const std::vector<Static> statics = {
      {"isVedioing", [] { MyGameInfo::isVedioing = false; }, [] { return MyGameInfo::isVedioing; }},
      {"openedFromHome", [] { BoxView::openedFromHome = true; },
       [] { return !BoxView::openedFromHome; }},
      {"level style", [] {}, [] { return MyGameInfo::GetLevelStyle() == nullptr; }},
      {"ShowWind", [] {}, [] { return !MyGameManager::ShowWind; }},
      {"IsOpenWindow", [] {}, [] { return !MyGameManager::IsOpenWindow; }},
      {"touchOverUI", [] {}, [] { return !RopeHandleControl::touchOverUI; }},
      {"m_this", [] {}, [] { return MainGame::m_this == nullptr; }},
      {"tweens", [] { tween::To<float>([] { return 0.0f; }, [](float) {}, 1.0f, 60.0f); },
       [] { return tween::Default().ActiveCount() == 0; }},
  };
  for (int run = 0; run < 2; ++run) {
    game_->Start();
    game_->Frames(3);
    EXPECT_NE(MainGame::m_this, nullptr);
    EXPECT_TRUE(MyGameManager::ShowWind && MyGameManager::IsOpenWindow);
    EXPECT_TRUE(RopeHandleControl::touchOverUI);
    EXPECT_NE(MyGameInfo::GetLevelStyle(), nullptr);
    for (const Static& s : statics)
      s.dirty();
    game_->Stop();
    for (const Static& s : statics)
      EXPECT_TRUE(s.atStart()) << s.name << " after stop " << run + 1;
  }
}

// The host may answer a request of the run before (a video with no ad to show) the moment the
// app is back, before start-up has built any window: the answer is dropped with a warning.
TEST_F(Launch, ANoAdAnswerBeforeAnyWindowIsDroppedWithAWarning) {
  game_->Start();
  game_->Frames(3);
  game_->Stop();
  game_->Start();
  platform::LogCapture log;
  engine::Messages::Send(AndroidHelper::kObjectName, "AdNoAdCallback", "");
  game_->Frames(3);
  EXPECT_FALSE(log.Contains(platform::LogLevel::Error, "")) << "no error at all";
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "NoADView"));
  EXPECT_FALSE(UiManager::Instance().IsOpenWindow("NoADView"));

  // Once the screens are up, the answer opens the notice as usual.
  engine::Messages::Send(AndroidHelper::kObjectName, "AdNoAdCallback", "");
  game_->Frames(1);
  EXPECT_TRUE(UiManager::Instance().IsOpenWindow("NoADView"));
}

// Broken content is told at start, all of it in one message: a table that does not load, a
// window whose component the package lacks.
TEST_F(Launch, BrokenContentStopsTheStartWithOneMessageNamingEachProblem) {
  const fs::path assets = dir_ / "assets";
  fs::create_directories(dir_);
  fs::copy(RG_ASSETS_DIR, assets, fs::copy_options::recursive);
  {
    std::ofstream table(assets / "Tables" / "CorvaneConfig_HongBaoConfig_Sheet.json",
                        std::ios::trunc);
    table << "[{\"id\": 1, \"min\": ";
  }
  fs::remove(assets / "FGUI" / "MainPanel" / "ExitView.json");
  app::GameConfig config = game_->Config();
  config.assets = assets;
  app::GameProcess broken(config, *backend_);
  try {
    broken.Start();
    FAIL() << "started on broken content";
  } catch (const app::StartError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("CorvaneConfig_HongBaoConfig_Sheet"), std::string::npos) << message;
    EXPECT_NE(message.find("window ExitView"), std::string::npos) << message;
    EXPECT_EQ(message.find("window MainView"), std::string::npos) << message;
  }
  EXPECT_FALSE(broken.Running());
}

TEST_F(Launch, MissingSceneIsAClearError) {
  app::GameConfig config = game_->Config();
  config.assets = dir_ / "no-assets";
  app::GameProcess other(config, *backend_);
  try {
    other.Start();
    FAIL() << "started without a scene";
  } catch (const app::StartError& e) {
    EXPECT_NE(std::string(e.what()).find("the game scene is missing"), std::string::npos);
  }
  EXPECT_FALSE(other.Running());
}

}  // namespace
