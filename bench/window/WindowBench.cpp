// The game through its window backend at 750 x 1334, as a player runs it: one whole frame
// (events, game, drawing, the swap) on the main screen at level 2 and inside level 16 (four
// ropes); start-up from nothing to the first presented frame; peak memory of the process.
// The window opens on the display there is (Xvfb does) and on SDL's offscreen driver where
// there is none; the label names the driver and the GL renderer (llvmpipe: software).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "app/GameProcess.h"
#include "app/WindowBackend.h"
#include "app/automation/Driver.h"
#include "platform/base/Clock.h"
#include "platform/base/DateTime.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/render/Gl.h"
#include "platform/store/SaveFile.h"

namespace {

namespace fs = std::filesystem;

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

struct WindowGame {
  fs::path data;
  std::unique_ptr<app::WindowBackend> backend;
  std::unique_ptr<app::GameProcess> game;

  WindowGame() {
    platform::Log::SetEchoLevel(platform::LogLevel::Error);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("SDL_VIDEODRIVER"))
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::Clock::Set(*platform::DateTime::Parse("2026-01-05 09:00:00"));
    platform::Random::SetFreshSeedSource([n = std::uint64_t{0}]() mutable { return ++n; });
    data = fs::temp_directory_path() / ("bench-window-" + std::to_string(::getpid()));
  }
  ~WindowGame() {
    game.reset();
    backend.reset();
    fs::remove_all(data);
  }

  // False with the reason in `why`.
  bool StartAt(int level, std::string& why) {
    game.reset();
    backend.reset();
    fs::remove_all(data);
    if (level > 1) {
      auto save = store::SaveFile::Open(data);
      save->Prefs().SetInt("fristLogin", 1);
      save->Prefs().SetInt("currLevel", level);
      save->Prefs().SetInt("playerLevel", level);
    }
    app::WindowSettings settings;
    settings.width = 750;
    settings.height = 1334;
    settings.vsync = false;
    settings.pace = false;
    settings.audio = false;
    if (const char* s = std::getenv("RG_BENCH_SAMPLES")) settings.samples = std::atoi(s);
    backend = app::MakeWindowBackend({RG_BUILD_ASSETS_DIR, RG_ASSETS_DIR}, settings, why);
    if (!backend) return false;
    app::GameConfig config;
    config.dataDir = data;
    config.assets = RG_ASSETS_DIR;
    config.generatedAssets.push_back(RG_BUILD_ASSETS_DIR);
    game = std::make_unique<app::GameProcess>(config, *backend);
    game->Start();
    return true;
  }

  std::string Label() const {
    return std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?") + " | " +
           backend->Description();
  }

  // Whole frames, each waited out to the last pixel.
  void Frames(benchmark::State& state) {
    for (auto _ : state) {
      game->Frame();
      glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = PeakMegabytes();
    state.SetLabel(Label());
  }
};

void BM_WindowMainScreenFrame(benchmark::State& state) {
  WindowGame w;
  std::string why;
  if (!w.StartAt(2, why)) {
    state.SkipWithError(("no window: " + why).c_str());
    return;
  }
  w.game->Seconds(1.0);
  w.Frames(state);
}
BENCHMARK(BM_WindowMainScreenFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowFourRopeLevelFrame(benchmark::State& state) {
  WindowGame w;
  std::string why;
  if (!w.StartAt(16, why)) {
    state.SkipWithError(("no window: " + why).c_str());
    return;
  }
  w.game->Seconds(1.0);
  if (!automation::Driver(*w.game).TapPath("MainView/btnStart", why)) {
    state.SkipWithError(("cannot start the level: " + why).c_str());
    return;
  }
  w.game->Seconds(1.0);
  w.Frames(state);
}
BENCHMARK(BM_WindowFourRopeLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// From nothing (no window, no game) to the first frame on screen: the window and GL context,
// the renderer and font, the save, the scene and the main panel, one frame drawn and swapped.
// The executable adds its own loading before main (see `window: first frame after` in its log).
void BM_WindowStartToFirstFrame(benchmark::State& state) {
  WindowGame w;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::string why;
    if (!w.StartAt(2, why)) {
      state.SkipWithError(("no window: " + why).c_str());
      return;
    }
    w.game->Frame();
    glFinish();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    w.game.reset();
    w.backend.reset();
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_WindowStartToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
