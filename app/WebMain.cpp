// ropegame in a browser page: the window backend on the page's canvas, one game frame per
// animation frame (the browser paces and never waits on us), the save in /save, which the
// page keeps in IndexedDB (web/pre.js loads it before main and writes it back after every
// burst of writes). The page and its tests read the game through the exported rg_ calls.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <numeric>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameProcess.h"
#include "app/WindowBackend.h"
#include "app/automation/Driver.h"
#include "app/automation/StateDump.h"
#include "platform/engine/Screen.h"
#include "platform/store/Preferences.h"
#include "platform/store/SaveFile.h"
#include "platform/uikit/Object.h"

namespace {

// How many recent frames the frame-time figures cover.
constexpr std::size_t kFrameWindow = 120;

struct WebGame {
  std::unique_ptr<app::WindowBackend> backend;
  std::unique_ptr<app::GameProcess> game;
  std::unique_ptr<automation::Driver> driver;
  std::deque<double> frameMs;  // the CPU time of the recent game frames
  long frames = 0;
  std::string answer;  // what the last rg_ call returned, alive until the next one
};

WebGame* web = nullptr;

void Frame() {
  if (!web->game->Running()) {
    emscripten_cancel_main_loop();
    return;
  }
  const double start = emscripten_get_now();
  web->game->Frame();
  web->frameMs.push_back(emscripten_get_now() - start);
  if (web->frameMs.size() > kFrameWindow) web->frameMs.pop_front();
  ++web->frames;
}

const char* Answer(const nlohmann::json& value) {
  web->answer = value.dump();
  return web->answer.c_str();
}

}  // namespace

extern "C" {

// The automation dump (windows, preferences, host calls) with the frame figures.
EMSCRIPTEN_KEEPALIVE const char* rg_dump() {
  if (!web) return "null";
  std::vector<std::pair<std::string, store::Preferences::Value>> prefs;
  if (web->game->Running()) {
    store::SaveFile::Default().Prefs().ForEach(
        [&](const std::string& k, const store::Preferences::Value& v) {
          prefs.emplace_back(k, v);
        });
  }
  nlohmann::json dump = automation::DumpState(web->game->Running(), prefs, web->game->HostCalls());
  dump["frames"] = web->frames;
  dump["firstFrameSeconds"] = web->backend->SecondsToFirstFrame();
  const double total = std::accumulate(web->frameMs.begin(), web->frameMs.end(), 0.0);
  dump["frameCpuMs"] =
      web->frameMs.empty() ? 0.0 : total / static_cast<double>(web->frameMs.size());
  dump["screen"] = {engine::Screen::width(), engine::Screen::height()};
  dump["holes"] = web->driver->HoleCount();
  return Answer(dump);
}

// Where a UI object ("Window/child/...") or a hole ("hole:N") is on the screen, in engine
// pixels from the bottom-left: {"x":..,"y":..}, or {"error":..}.
EMSCRIPTEN_KEEPALIVE const char* rg_locate(const char* what) {
  if (!web) return "null";
  const std::string target = what ? what : "";
  std::string why;
  if (target.rfind("hole:", 0) == 0) {
    const std::optional<glm::vec2> p = web->driver->HolePoint(std::atoi(target.c_str() + 5), why);
    if (p) return Answer({{"x", p->x}, {"y", p->y}});
  } else if (const uikit::Object* o = web->driver->FindShown(target, why)) {
    const glm::vec2 p = web->driver->ScreenPointOf(*o);
    return Answer({{"x", p.x}, {"y", p.y}});
  }
  return Answer({{"error", why}});
}

}  // extern "C"

int main() {
  try {
    app::GameConfig config;
    config.assets = "/assets";
    config.generatedAssets.push_back("/gen");
    config.dataDir = "/save/ropegame";
    const int width = EM_ASM_INT({ return window.innerWidth; });
    const int height = EM_ASM_INT({ return window.innerHeight; });
    std::vector<std::filesystem::path> roots(config.generatedAssets);
    roots.push_back(config.assets);
    app::WindowSettings settings;
    settings.width = width > 0 ? width : 375;
    settings.height = height > 0 ? height : 667;
    settings.pace = false;
    settings.pausedWaitMs = 0;
    std::string why;
    web = new WebGame;  // lives as long as the page
    web->backend = app::MakeWindowBackend(roots, settings, why);
    if (!web->backend) {
      std::fprintf(stderr, "ropegame: no WebGL 2 canvas: %s\n", why.c_str());
      return 1;
    }
    web->game = std::make_unique<app::GameProcess>(config, *web->backend);
    web->driver = std::make_unique<automation::Driver>(*web->game);
    web->game->Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ropegame: %s\n", e.what());
    return 1;
  }
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
