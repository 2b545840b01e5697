// The game in a real X11 window (a private Xvfb server, see with-xvfb): SDL events pushed into
// the window's queue reach the game as a player's mouse and keys would, resizing re-fits the
// screen, minimising and focus loss pause, closing quits, and screenshots come from the
// window's back buffer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/GameProcess.h"
#include "app/WindowBackend.h"
#include "app/automation/Driver.h"
#include "game/boot/MainGame.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/base/Clock.h"
#include "platform/base/DateTime.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Image.h"
#include "platform/store/SaveFile.h"
#include "platform/uikit/Root.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildAssets() {
  return fs::path(RG_BIN_DIR).parent_path() / "assets";
}

class WindowGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("RG_NO_XVFB")) GTEST_SKIP() << "Xvfb is not installed";
    platform::Clock::Set(*platform::DateTime::Parse("2026-01-05 09:00:00"));
    platform::Random::SetFreshSeedSource([n = std::uint64_t{0}]() mutable { return ++n; });
    dir_ = fs::temp_directory_path() /
           ("rg-window-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override {
    game_.reset();
    backend_.reset();
    fs::remove_all(dir_);
    platform::Clock::UseSystem();
  }

  // A returning player at `level`; level 1 is a first launch (the level opens by itself).
  void StartAt(int level, app::WindowSettings settings = {}) {
    if (level > 1) {
      auto save = store::SaveFile::Open(dir_);
      ASSERT_TRUE(save->Prefs().SetInt("fristLogin", 1));
      ASSERT_TRUE(save->Prefs().SetInt("currLevel", level));
      ASSERT_TRUE(save->Prefs().SetInt("playerLevel", level));
    }
    settings.vsync = false;
    settings.pace = false;
    std::string why;
    backend_ = app::MakeWindowBackend(Roots(), settings, why);
    ASSERT_TRUE(backend_) << why;
    app::GameConfig config;
    config.dataDir = dir_;
    config.assets = RG_ASSETS_DIR;
    config.generatedAssets.push_back(BuildAssets());
    game_ = std::make_unique<app::GameProcess>(config, *backend_);
    game_->Start();
    game_->Seconds(1.0);
  }

  static std::vector<fs::path> Roots() { return {BuildAssets(), RG_ASSETS_DIR}; }

  automation::Driver Driver() { return automation::Driver(*game_); }

  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  void PushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(backend_->Window());
    e.window.event = static_cast<Uint8>(id);
    Push(e);
  }

  void PushKey(SDL_Scancode code) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.windowID = SDL_GetWindowID(backend_->Window());
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = code;
      Push(e);
    }
  }

  // A left click at an engine screen point (pixels from the bottom-left), as the mouse makes
  // it: move, press, a few frames, release.
  void Click(glm::vec2 at) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(backend_->Window(), &ww, &wh);
    const int x = static_cast<int>(at.x * static_cast<float>(ww) /
                                   static_cast<float>(engine::Screen::width()));
    const int y =
        static_cast<int>((static_cast<float>(engine::Screen::height()) - at.y) *
                         static_cast<float>(wh) / static_cast<float>(engine::Screen::height()));
    const Uint32 id = SDL_GetWindowID(backend_->Window());
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = id;
    move.motion.x = x;
    move.motion.y = y;
    Push(move);
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.windowID = id;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
      Push(e);
      game_->Frames(3);
    }
  }

  void ClickObject(const std::string& path) {
    std::string why;
    const uikit::Object* o = Driver().FindShown(path, why);
    ASSERT_NE(o, nullptr) << why;
    Click(Driver().ScreenPointOf(*o));
  }

  fs::path dir_;
  std::unique_ptr<app::WindowBackend> backend_;
  std::unique_ptr<app::GameProcess> game_;
};

TEST(FitDesignWindow, ThePortraitDesignFitsTheDesktop) {
  struct Case {
    int usableW, usableH;
    app::WindowSize expected;
  };
  const Case cases[] = {
      {2560, 1600, {750, 1334}},  // room to spare: never above the design size
      {1024, 1440, {750, 1334}},
      {1920, 1080, {580, 1032}},  // a landscape desktop: as tall as fits below the title bar
      {500, 2000, {500, 889}},    // a narrow one: as wide as fits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::FitDesignWindow(c.usableW, c.usableH), c.expected)
        << c.usableW << " x " << c.usableH;
  }
}

// What `make run` asks before opening the window: yes on a display, no on SDL's offscreen
// driver (which opens nothing anyone could see).
TEST(ProbeWindow, AnswersWhetherAWindowCanBeSeen) {
  if (std::getenv("RG_NO_XVFB")) GTEST_SKIP() << "Xvfb is not installed";
  const std::string game = "'" + std::string(RG_BIN_DIR) + "/ropegame' --probe-window";
  EXPECT_EQ(std::system((game + " 2>/dev/null").c_str()), 0);
  EXPECT_NE(std::system(("SDL_VIDEODRIVER=offscreen " + game + " 2>/dev/null").c_str()), 0);
}

TEST_F(WindowGame, AMouseClickOnTheStartButtonOpensTheLevel) {
  StartAt(2);
  EXPECT_EQ(engine::Screen::width(), 750);
  EXPECT_EQ(engine::Screen::height(), 1334);
  ASSERT_TRUE(Driver().IsOpen("MainView"));
  ClickObject("MainView/btnStart");
  game_->Seconds(0.5);
  EXPECT_TRUE(Driver().IsOpen("GameView"));
}

TEST_F(WindowGame, TheMouseMovesAHandleOnTheBoard) {
  StartAt(1);
  ASSERT_TRUE(Driver().IsOpen("GameView"));
  int rope = -1;
  for (int r = 0; r < 4 && rope < 0; ++r) {
    if (Driver().HoleOf(r) == 3) rope = r;
  }
  ASSERT_GE(rope, 0) << "level 1 has a handle in hole 3";
  // The tutorial's move: hole 3, then hole 0.
  for (const int hole : {3, 0}) {
    std::string why;
    const auto at = Driver().HolePoint(hole, why);
    ASSERT_TRUE(at) << why;
    Click(*at);
    game_->Seconds(0.4);
  }
  game_->Seconds(1.5);
  const int now = Driver().HoleOf(rope);
  EXPECT_TRUE(now == 0 || now == -1) << "the handle is in hole " << now;
}

TEST_F(WindowGame, EscapeAndTheBackKeyOpenTheExitDialog) {
  for (const SDL_Scancode key : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK}) {
    SCOPED_TRACE(SDL_GetScancodeName(key));
    TearDown();
    SetUp();
    StartAt(2);
    ASSERT_FALSE(Driver().IsOpen("ExitView"));
    PushKey(key);
    game_->Frames(3);
    EXPECT_TRUE(Driver().IsOpen("ExitView"));
  }
  // Its confirm button, clicked, ends the game.
  game_->Seconds(0.5);
  ClickObject("ExitView/btnYes");
  EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(WindowGame, AResizeRefitsTheScreenTheUiAndTheCamera) {
  StartAt(2);
  const engine::GameObject* plan = MainGame::m_this->plan;
  ASSERT_NE(plan, nullptr);
  const glm::vec3 designScale = plan->transform().localScale();  // the design aspect: x 1
  SDL_SetWindowSize(backend_->Window(), 600, 1300);
  game_->Seconds(0.5);
  ASSERT_EQ(engine::Screen::width(), 600);
  ASSERT_EQ(engine::Screen::height(), 1300);
  const uikit::Root& root = uikit::Root::Main();
  EXPECT_EQ(root.ScreenSize().x, 600.0f);
  EXPECT_EQ(root.ScreenSize().y, 1300.0f);
  EXPECT_FLOAT_EQ(root.ContentScale(), 0.8f);
  ASSERT_NE(engine::Camera::main(), nullptr);
  EXPECT_FLOAT_EQ(engine::Camera::main()->fieldOfView(), MainGame::FieldOfView(600, 1300));
  EXPECT_NEAR(plan->transform().localScale().x, designScale.x * MainGame::PlanScale(600, 1300),
              1e-5f);
  // Back to the design size: the board takes its authored scale again.
  SDL_SetWindowSize(backend_->Window(), 750, 1334);
  game_->Seconds(0.3);
  EXPECT_NEAR(plan->transform().localScale().x, designScale.x, 1e-5f);
  // The pointer still lands where the UI now is.
  SDL_SetWindowSize(backend_->Window(), 600, 1300);
  game_->Seconds(0.3);
  ClickObject("MainView/btnStart");
  game_->Seconds(0.5);
  EXPECT_TRUE(Driver().IsOpen("GameView"));
}

TEST_F(WindowGame, MinimisingOrLosingFocusPausesAndCheckpointsTheSave) {
  struct Case {
    SDL_WindowEventID away, back;
  };
  const Case cases[] = {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                        {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}};
  StartAt(1);
  const fs::path wal = dir_ / "save.db-wal";
  int written = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.away);
    // Something in the journal.
    ASSERT_TRUE(store::SaveFile::Default().Prefs().SetInt("rg-window-test", ++written));
    ASSERT_TRUE(fs::exists(wal));
    ASSERT_GT(fs::file_size(wal), 0u);
    PushWindowEvent(c.away);
    game_->Frames(2);
    EXPECT_TRUE(engine::Application::isPaused());
    EXPECT_TRUE(backend_->Paused());
    EXPECT_TRUE(audio::Player().Paused());
    EXPECT_EQ(fs::file_size(wal), 0u) << "the journal is folded into the save on pause";
    const double pausedAt = engine::Time::timeAsDouble();
    game_->Frames(3);
    EXPECT_EQ(engine::Time::timeAsDouble(), pausedAt) << "no game time passes in the background";
    PushWindowEvent(c.back);
    game_->Frames(1);
    // The first frame back is a nominal one; later ones measure the wall clock again.
    EXPECT_GT(engine::Time::timeAsDouble(), pausedAt);
    EXPECT_LT(engine::Time::timeAsDouble(), pausedAt + 0.05) << "the time away is not one frame";
    game_->Frames(1);
    EXPECT_FALSE(engine::Application::isPaused());
    EXPECT_FALSE(audio::Player().Paused());
  }
}

// The package's texts are rasterised after the first frame, a few components a frame: the
// whole set arrives and no single frame pays for all of it.
TEST_F(WindowGame, TextsArePrewarmedOverSeveralFramesAfterTheFirst) {
  platform::LogCapture log;
  StartAt(2);
  game_->Seconds(3.0);
  const platform::LogEntry* done = nullptr;
  for (const platform::LogEntry& e : log.Entries()) {
    if (e.text.find("glyphs prewarmed") != std::string::npos) done = &e;
  }
  ASSERT_NE(done, nullptr) << "the prewarm did not finish";
  const std::size_t over = done->text.find(" over ");
  ASSERT_NE(over, std::string::npos) << done->text;
  EXPECT_GT(std::stoi(done->text.substr(over + 6)), 1) << done->text;
}

TEST_F(WindowGame, ClosingTheWindowQuits) {
  StartAt(2);
  ASSERT_FALSE(engine::Application::isQuitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  game_->Frames(1);
  EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(WindowGame, AScreenshotComesFromTheWindowsBackBuffer) {
  StartAt(1);
  const fs::path png = dir_ / "shot.png";
  ASSERT_TRUE(backend_->FrameWithScreenshot(game_->Runtime(), png, Roots()));
  const auto shot = render::ReadPng(png);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 750);
  EXPECT_EQ(shot->height, 1334);
  const std::uint8_t* first = shot->At(0, 0);
  EXPECT_LT(render::CountPixelsNear(*shot, render::Color::Rgba8(first[0], first[1], first[2]), 4),
            750 * 1334 / 2)
      << "half the picture is one colour";
}

// The game executable itself, --frames N --screenshot FILE: in a window on this display, and
// headless through SDL's offscreen driver.
TEST_F(WindowGame, TheGameWritesAScreenshotInAWindowAndHeadless) {
  fs::create_directories(dir_);
  for (const std::string mode : {"", "--headless"}) {
    SCOPED_TRACE(mode.empty() ? "window" : mode);
    const fs::path png = dir_ / ("game" + mode + ".png");
    const std::string cmd = "'" + std::string(RG_BIN_DIR) + "/ropegame' " + mode + " --data-dir '" +
                            (dir_ / ("save" + mode)).string() + "' --frames 30 --screenshot '" +
                            png.string() + "' > '" + (dir_ / "game.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const auto shot = render::ReadPng(png);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 750);
    EXPECT_EQ(shot->height, 1334);
    EXPECT_GT(render::CountPixelsNear(*shot, render::Color::Rgba8(0xFF, 0xFF, 0xFF), 40), 200)
        << "no text";
  }
}

}  // namespace
