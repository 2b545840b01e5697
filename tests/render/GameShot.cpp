// render_game_shot: plays the game headless for a while, optionally tapping UI objects as a
// player would, then writes one frame of the scene and the UI to a PNG. The screenshots in
// docs/ come from it, and the game-level screenshot tests run it.
//
//   render_game_shot --assets DIR [--generated DIR] --out FILE.png [--level N] [--size WxH]
//                    [--frames N] [--tap WINDOW/CHILD | --tap hole:N]... [--after N]
//
// --size sets the phone's screen in pixels (750x1334 by default).
// --level starts a returning player at that level (without it: a first launch). A tap of
// "hole:N" taps hole N of the board, "open:WINDOW" shows a window by name; --after N runs N frames
// after each tap that follows it (90 before any --after).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app/Backend.h"
#include "app/GameProcess.h"
#include "app/automation/Driver.h"
#include "game/ui/UiManager.h"
#include "platform/base/Clock.h"
#include "platform/base/DateTime.h"
#include "platform/base/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/render/FrameRenderer.h"
#include "platform/store/SaveFile.h"
#include "platform/uikit/Root.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: render_game_shot --assets DIR [--generated DIR] --out FILE.png "
               "[--level N] [--size WxH] [--frames N] [--tap WINDOW/CHILD]... [--after N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  app::GameConfig config;
  std::filesystem::path out;
  int frames = 120, after = 90, level = 0, width = 750, height = 1334;
  std::vector<std::pair<std::string, int>> taps;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--assets" && (v = value())) {
      config.assets = v;
    } else if (arg == "--generated" && (v = value())) {
      config.generatedAssets.push_back(v);
    } else if (arg == "--out" && (v = value())) {
      out = v;
    } else if (arg == "--frames" && (v = value())) {
      frames = std::atoi(v);
    } else if (arg == "--level" && (v = value())) {
      level = std::atoi(v);
    } else if (arg == "--size" && (v = value())) {
      if (std::sscanf(v, "%dx%d", &width, &height) != 2 || width < 64 || height < 64 ||
          width > 4096 || height > 4096)
        return Usage();
    } else if (arg == "--after" && (v = value())) {
      after = std::atoi(v);
    } else if (arg == "--tap" && (v = value())) {
      taps.emplace_back(v, after);
    } else {
      return Usage();
    }
  }
  if (config.assets.empty() || out.empty()) return Usage();
  try {
    // A fresh player every time, so pictures do not depend on an earlier run.
    config.dataDir =
        std::filesystem::temp_directory_path() / ("render-game-shot-" + std::to_string(::getpid()));
    std::filesystem::remove_all(config.dataDir);
    platform::Clock::Set(*platform::DateTime::Parse("2026-01-05 09:00:00"));
    platform::Random::SetFreshSeedSource([n = std::uint64_t{0}]() mutable { return ++n; });
    if (level > 0) {
      auto save = store::SaveFile::Open(config.dataDir);
      save->Prefs().SetInt("fristLogin", 1);
      save->Prefs().SetInt("currLevel", level);
      save->Prefs().SetInt("playerLevel", level);
    }
    auto backend = app::MakeHeadlessBackend(width, height);
    int rc = 0;
    {
      app::GameProcess game(config, *backend);
      game.Start();
      automation::Driver driver(game);
      driver.Frames(frames);
      for (const auto& [path, wait] : taps) {
        std::string why;
        if (path.starts_with("open:")) {
          // A window no screen of the flow opens yet (the box, the shop).
          UiManager::Instance().ShowWind(path.substr(5));
          driver.Frames(wait);
          continue;
        }
        if (path.starts_with("hole:")) {
          const auto at = driver.HolePoint(std::atoi(path.c_str() + 5), why);
          if (at) {
            driver.Tap(*at);
            driver.Frames(wait);
            continue;
          }
          std::fprintf(stderr, "render_game_shot: cannot tap %s: %s\n", path.c_str(), why.c_str());
          rc = 1;
          break;
        }
        if (!driver.TapPath(path, why)) {
          std::fprintf(stderr, "render_game_shot: cannot tap %s: %s\n", path.c_str(), why.c_str());
          rc = 1;
          break;
        }
        driver.Frames(wait);
      }
      if (rc == 0) {
        std::vector<std::filesystem::path> roots = config.generatedAssets;
        roots.push_back(config.assets);
        const uikit::Root& root = uikit::Root::Main();
        const auto size = root.ScreenSize();
        if (!render::RenderToPng(game.Runtime().scene(), &root, static_cast<int>(size.x),
                                 static_cast<int>(size.y), out, roots)) {
          rc = 1;
        }
      }
    }
    std::filesystem::remove_all(config.dataDir);
    return rc;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render_game_shot: %s\n", e.what());
    return 1;
  }
}
