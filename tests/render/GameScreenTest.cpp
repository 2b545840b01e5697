// Screenshots of the running game, headless: the main screen and a level, drawn from the
// live scene and UI as a player would see them at the 750 x 1334 design size and on a tall
// phone (886 x 1920, 19.5:9). Checked for a
// non-blank picture, each rope's colour where the rope lies, text pixels inside the level
// text, and against golden pictures (loosely: content changes as screens are authored).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <unistd.h>

#include "app/Backend.h"
#include "app/GameProcess.h"
#include "app/automation/Driver.h"
#include "platform/base/Clock.h"
#include "platform/base/DateTime.h"
#include "platform/base/Random.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/render/FrameRenderer.h"
#include "platform/store/SaveFile.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/TextField.h"
#include "tests/render/RenderSupport.h"

namespace render {
namespace {

using testing::GpuTarget;

constexpr int kW = 750;
constexpr int kH = 1334;
// Share of a picture that may differ from its golden: one round button is about 0.8 %, so a
// window element that is lost or added shows; drawing itself is deterministic here.
constexpr double kDiffering = 0.002;
constexpr int kTallW = 886;  // 19.5:9
constexpr int kTallH = 1920;

struct PixelBox {
  int x = 0, y = 0, w = 0, h = 0;
};

class GameScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Clock::Set(*platform::DateTime::Parse("2026-01-05 09:00:00"));
    platform::Random::SetFreshSeedSource([n = std::uint64_t{0}]() mutable { return ++n; });
    dataDir_ = std::filesystem::temp_directory_path() /
               ("render-game-screen-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir_);
  }
  void TearDown() override {
    game_.reset();
    backend_.reset();
    std::filesystem::remove_all(dataDir_);
    platform::Clock::UseSystem();
  }

  // A returning player at `level` (level 1 is a first launch, which opens the level itself),
  // on a screen of w x h pixels.
  void StartAt(int level, int w = kW, int h = kH) {
    w_ = w;
    h_ = h;
    if (level > 1) {
      auto save = store::SaveFile::Open(dataDir_);
      ASSERT_TRUE(save->Prefs().SetInt("fristLogin", 1));
      ASSERT_TRUE(save->Prefs().SetInt("currLevel", level));
      ASSERT_TRUE(save->Prefs().SetInt("playerLevel", level));
    }
    app::GameConfig config;
    config.dataDir = dataDir_;
    config.assets = RG_ASSETS_DIR;
    config.generatedAssets.push_back(testing::BuildAssetsDir());
    backend_ = app::MakeHeadlessBackend(w, h);
    game_ = std::make_unique<app::GameProcess>(config, *backend_);
    game_->Start();
    automation::Driver(*game_).Frames(120);
  }

  Image Shot() {
    frame_.PrewarmUi(uikit::Root::Main(), uikit::Root::Main().ContentScale());
    frame_.Draw(game_->Runtime().scene(), &uikit::Root::Main(), w_, h_);
    Image shot = frame_.Capture();
    EXPECT_EQ(frame_.GetRenderer().TakeGlErrors(), "");
    return shot;
  }

  // Where a UI object lies in the picture.
  PixelBox BoxOf(const std::string& path) {
    std::string why;
    const uikit::Object* o = automation::Driver(*game_).FindShown(path, why);
    EXPECT_NE(o, nullptr) << why;
    if (!o) return {};
    const uikit::Rect r = o->WorldRect();
    const uikit::Vec2 p0 = uikit::Root::Main().RootToScreen({r.x, r.y});
    const uikit::Vec2 p1 = uikit::Root::Main().RootToScreen({r.x + r.width, r.y + r.height});
    return {static_cast<int>(p0.x), static_cast<int>(p0.y), static_cast<int>(p1.x - p0.x),
            static_cast<int>(p1.y - p0.y)};
  }

  void ExpectTextIn(const Image& shot, const std::string& path) {
    std::string why;
    const auto* text =
        dynamic_cast<const uikit::TextField*>(automation::Driver(*game_).FindShown(path, why));
    ASSERT_NE(text, nullptr) << path << ": " << why;
    ASSERT_FALSE(text->Text().empty()) << path;
    const PixelBox b = BoxOf(path);
    const uikit::Color c = text->GetColor();
    EXPECT_GT(CountPixelsNear(shot, Color::Rgba8(c.r, c.g, c.b), 48, b.x, b.y, b.w, b.h), 60)
        << "no pixels of \"" << text->Text() << "\" inside " << path;
  }

  // Every rope on the board shows its colour where its tube lies on screen.
  void ExpectRopesDrawn(const Image& shot) {
    engine::Scene* scene = game_->Runtime().scene();
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    int ropes = 0;
    for (int i = 1; i <= 4; ++i) {
      const engine::GameObject* rope = scene->Find("Solver/Rope" + std::to_string(i));
      if (!rope || !rope->activeInHierarchy()) continue;
      const auto* mr = rope->GetComponent<engine::MeshRenderer>();
      if (!mr || !mr->enabled() || !mr->mesh() || mr->mesh()->indices.empty()) continue;
      int x0 = w_, y0 = h_, x1 = 0, y1 = 0;
      for (const glm::vec3& v : mr->mesh()->vertices) {
        const glm::vec3 s = camera->WorldToScreenPoint(rope->transform().TransformPoint(v));
        x0 = std::min(x0, static_cast<int>(s.x));
        x1 = std::max(x1, static_cast<int>(s.x) + 1);
        y0 = std::min(y0, h_ - static_cast<int>(s.y) - 1);
        y1 = std::max(y1, h_ - static_cast<int>(s.y));
      }
      const glm::vec4 c = mr->material().color;
      EXPECT_GT(
          CountPixelsOfHue(shot, Color{c.r, c.g, c.b}, 10.0f, 0.35f, x0, y0, x1 - x0, y1 - y0), 300)
          << rope->name() << " is not visible in its colour";
      ++ropes;
    }
    EXPECT_GE(ropes, 2) << "a level has two to four ropes";
    ropesSeen_ = ropes;
  }

  void ExpectNotBlank(const Image& shot) {
    const std::uint8_t* first = shot.At(0, 0);
    EXPECT_LT(CountPixelsNear(shot, Color::Rgba8(first[0], first[1], first[2]), 4), w_ * h_ / 2)
        << "half the picture is one colour";
  }

  GpuTarget& gpu_ = GpuTarget::Shared(kTallW, kTallH);
  const std::filesystem::path roots_[2] = {testing::BuildAssetsDir(), RG_ASSETS_DIR};
  FrameRenderer frame_{roots_};
  int ropesSeen_ = 0;
  int w_ = kW, h_ = kH;
  std::filesystem::path dataDir_;
  std::unique_ptr<app::Backend> backend_;
  std::unique_ptr<app::GameProcess> game_;
};

TEST_F(GameScreenTest, TheMainScreenShowsTheBoardTheRopesAndTheLevel) {
  StartAt(2);
  ASSERT_TRUE(automation::Driver(*game_).IsOpen("MainView"));
  const Image shot = Shot();
  ExpectNotBlank(shot);
  ExpectRopesDrawn(shot);
  ExpectTextIn(shot, "MainView/txtLevel");
  ExpectTextIn(shot, "MainView/txtCurrLevel");
  testing::ExpectMatchesGolden(shot, "game-main", 40, kDiffering);
}

TEST_F(GameScreenTest, TheFirstLevelShowsItsRopesAndLevelText) {
  StartAt(1);
  ASSERT_TRUE(automation::Driver(*game_).IsOpen("GameView"));
  const Image shot = Shot();
  ExpectNotBlank(shot);
  ExpectRopesDrawn(shot);
  ExpectTextIn(shot, "GameView/txtLevel");
  testing::ExpectMatchesGolden(shot, "game-level", 40, kDiffering);
}

TEST_F(GameScreenTest, AFourRopeLevelShowsEveryRopeInItsColour) {
  StartAt(16);
  std::string why;
  ASSERT_TRUE(automation::Driver(*game_).TapPath("MainView/btnStart", why)) << why;
  automation::Driver(*game_).Frames(60);
  ASSERT_TRUE(automation::Driver(*game_).IsOpen("GameView"));
  const Image shot = Shot();
  ExpectNotBlank(shot);
  ExpectRopesDrawn(shot);
  EXPECT_EQ(ropesSeen_, 4);
  ExpectTextIn(shot, "GameView/txtLevel");
  testing::ExpectMatchesGolden(shot, "game-level-four", 40, kDiffering);
}

// Taps through the game as a player: UI paths, or "hole:N" for hole N of the board, each
// followed by `frames` frames.
void Play(app::GameProcess& game, std::initializer_list<std::pair<const char*, int>> steps) {
  automation::Driver driver(game);
  for (const auto& [what, frames] : steps) {
    std::string why;
    const std::string step = what;
    if (step.starts_with("hole:")) {
      const auto at = driver.HolePoint(std::stoi(step.substr(5)), why);
      ASSERT_TRUE(at) << why;
      driver.Tap(*at);
    } else {
      ASSERT_TRUE(driver.TapPath(step, why)) << step << ": " << why;
    }
    driver.Frames(frames);
  }
}

TEST_F(GameScreenTest, TheSettingsDialogShowsItsSwitches) {
  StartAt(2);
  Play(*game_, {{"MainView/btnSetting", 30}, {"SettingsView/btnVibrate", 10}});
  const Image shot = Shot();
  ExpectNotBlank(shot);
  // Two switches on in green, the vibration switched on too.
  EXPECT_GT(CountPixelsOfHue(shot, Color::Hex(0x22A447), 10.0f, 0.5f), 3 * 3000);
  testing::ExpectMatchesGolden(shot, "game-settings", 40, kDiffering);
}

// The menu of the shop, the challenges and the box opens over the board's foot and leaves
// the rest of the main screen as it was.
TEST_F(GameScreenTest, TheMoreMenuShowsItsThreeEntriesOverTheBoard) {
  StartAt(16);
  Play(*game_, {{"MainView/btnMore", 10}});
  const Image shot = Shot();
  ExpectNotBlank(shot);
  ExpectRopesDrawn(shot);
  for (const char* entry : {"btnShop", "btnChallenge", "btnBox", "btnMore", "btnStart"})
    ExpectTextIn(shot, std::string("MainView/") + entry + "/title");
  ExpectTextIn(shot, "MainView/txtCurrLevel");
  testing::ExpectMatchesGolden(shot, "game-main-menu", 40, kDiffering);
}

// On a tall phone the bars stay on the screen's edges with the board framed between them, and
// a tap lands on what is drawn there.
TEST_F(GameScreenTest, ATallPhoneKeepsTheBarsOnItsEdges) {
  StartAt(16, kTallW, kTallH);
  const Image shot = Shot();
  ExpectNotBlank(shot);
  ExpectRopesDrawn(shot);
  ExpectTextIn(shot, "MainView/txtCurrLevel");
  ExpectTextIn(shot, "MainView/btnStart/title");
  const PixelBox start = BoxOf("MainView/btnStart");
  EXPECT_GT(start.y + start.h, kTallH - 260) << "the start button sits on the bottom bar";
  EXPECT_LT(BoxOf("MainView/btnTixian").y, 80) << "the balance sits on the top bar";
  testing::ExpectMatchesGolden(shot, "game-main-tall", 40, kDiffering);

  std::string why;
  ASSERT_TRUE(automation::Driver(*game_).TapPath("MainView/btnStart", why)) << why;
  automation::Driver(*game_).Frames(60);
  ASSERT_TRUE(automation::Driver(*game_).IsOpen("GameView"));
  const Image level = Shot();
  ExpectRopesDrawn(level);
  EXPECT_EQ(ropesSeen_, 4);
  ExpectTextIn(level, "GameView/txtLevel");
  EXPECT_GT(BoxOf("GameView/btnSkip").y, kTallH - 260);
  testing::ExpectMatchesGolden(level, "game-level-four-tall", 40, kDiffering);
}

// A dialog's dim covers the whole tall screen, the band below the design's height included,
// and takes the taps there: the start button drawn under it does not start the level.
TEST_F(GameScreenTest, ATallPhoneDimsAllOfItUnderADialog) {
  StartAt(16, kTallW, kTallH);
  const Image bare = Shot();
  Play(*game_, {{"MainView/btnSetting", 30}});
  const Image dimmed = Shot();
  ExpectTextIn(dimmed, "SettingsView/txtTitle");
  auto bottomBrightness = [](const Image& shot) {
    long sum = 0;
    for (int y = shot.height - 200; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x)
        sum += shot.At(x, y)[0] + shot.At(x, y)[1] + shot.At(x, y)[2];
    }
    return sum;
  };
  EXPECT_LT(bottomBrightness(dimmed) * 2, bottomBrightness(bare)) << "the foot is not dimmed";
  testing::ExpectMatchesGolden(dimmed, "game-settings-tall", 40, kDiffering);

  automation::Driver driver(*game_);
  std::string why;
  const uikit::Object* start = driver.FindShown("MainView/btnStart", why);
  ASSERT_NE(start, nullptr) << why;
  driver.Tap(driver.ScreenPointOf(*start));
  driver.Frames(30);
  EXPECT_TRUE(driver.IsOpen("SettingsView"));
  EXPECT_FALSE(driver.IsOpen("GameView")) << "the tap went through the dim";
}

TEST_F(GameScreenTest, ARopeLeavingSparksAlongItsPath) {
  StartAt(2);
  // Rope 1 leaves hole 5 for hole 0, where it crosses nothing: both ropes come free.
  Play(*game_, {{"MainView/btnStart", 14}, {"hole:5", 14}, {"hole:0", 38}});
  const Image shot = Shot();
  ExpectNotBlank(shot);
  testing::ExpectMatchesGolden(shot, "game-rope-leaves", 40, kDiffering);
}

TEST_F(GameScreenTest, AFourRopeLevelMidRemovalLiftsTheFreedRopeAndKeepsTheOthers) {
  StartAt(16);
  // The orange rope from hole 2 to hole 0 crosses nothing any more and leaves; three stay.
  Play(*game_, {{"MainView/btnStart", 14}, {"hole:2", 14}, {"hole:0", 22}});
  const Image shot = Shot();
  ExpectRopesDrawn(shot);
  EXPECT_EQ(ropesSeen_, 4) << "the leaving rope is still drawn as it goes";
  testing::ExpectMatchesGolden(shot, "game-four-rope-leaves", 40, kDiffering);
}

TEST_F(GameScreenTest, AWinThrowsConfetti) {
  StartAt(2);
  Play(*game_, {{"MainView/btnStart", 14}, {"hole:5", 14}, {"hole:0", 52}});
  const Image shot = Shot();
  // Paper of several colours over the board.
  int colours = 0;
  for (const std::uint32_t hex : {0x3FBFFFu, 0x59E666u, 0xF273FFu})
    colours += CountPixelsOfHue(shot, Color::Hex(hex), 14.0f, 0.45f) > 150 ? 1 : 0;
  EXPECT_GE(colours, 2);
  testing::ExpectMatchesGolden(shot, "game-win", 40, kDiffering);
}

TEST_F(GameScreenTest, ACaughtEnvelopeBurstsAndFloatsWhatTheRainPays) {
  StartAt(2);
  Play(*game_, {{"MainView/btnHongbaoyu", 230},
                {"HongBaoRainView/HongBaoIcon#-8", 4},
                {"HongBaoRainView/HongBaoIcon#-5", 10}});
  const Image shot = Shot();
  ExpectNotBlank(shot);
  testing::ExpectMatchesGolden(shot, "game-rain", 40, kDiffering);
}

}  // namespace
}  // namespace render
