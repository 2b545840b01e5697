// Whole frames of the running game at the 750 x 1334 design size on the software renderer:
// one game frame (input, UI, components, tweens, the rope solver) and its drawing, on the
// main screen at level 2 (two ropes) and inside level 16 (four ropes).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/Backend.h"
#include "app/GameProcess.h"
#include "app/automation/Driver.h"
#include "platform/base/Clock.h"
#include "platform/base/DateTime.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/Surface.h"
#include "platform/store/SaveFile.h"
#include "platform/uikit/Root.h"

namespace {

// The hidden surface and every Draw call use this same size, so the whole picture is rendered.
constexpr int kW = 750;
constexpr int kH = 1334;

// One instance serves all benchmarks: the surface, renderer and backend are made once, while
// StartAt replaces the game for each run.
struct Game {
  std::filesystem::path data;
  std::unique_ptr<render::Surface> surface;
  std::unique_ptr<render::FrameRenderer> frame;
  std::unique_ptr<app::Backend> backend;
  std::unique_ptr<app::GameProcess> game;

  static Game& Get() {
    static Game* g = [] {
      auto* game = new Game();
      platform::Log::SetEchoLevel(platform::LogLevel::Error);
      // A set date and seeds that count 1, 2, 3 and so on give each process the same starting
      // conditions, so its figures can be compared.
      platform::Clock::Set(*platform::DateTime::Parse("2026-01-05 09:00:00"));
      platform::Random::SetFreshSeedSource([n = std::uint64_t{0}]() mutable { return ++n; });
      // The process id in the name keeps two benchmark processes from sharing a save.
      game->data = std::filesystem::temp_directory_path() /
                   ("bench-render-game-" + std::to_string(::getpid()));
      render::SurfaceOptions options;
      options.width = kW;
      options.height = kH;
      options.visible = false;
      options.vsync = false;
      // The surface has to exist before the frame renderer, which needs its graphics context.
      game->surface = render::Surface::Create(options);
      const std::filesystem::path roots[] = {std::filesystem::path(RG_BUILD_ASSETS_DIR),
                                             std::filesystem::path(RG_ASSETS_DIR)};
      game->frame = std::make_unique<render::FrameRenderer>(roots);
      game->backend = app::MakeHeadlessBackend();
      return game;
    }();
    return *g;
  }

  // Starts a new game on a fresh save at the given level. The old game goes first, so it is no
  // longer using the directory when that is deleted.
  void StartAt(int level) {
    game.reset();
    std::filesystem::remove_all(data);
    {
      // The inner scope closes the save before the new game opens the same directory.
      auto save = store::SaveFile::Open(data);
      save->Prefs().SetInt("fristLogin", 1);
      save->Prefs().SetInt("currLevel", level);
      save->Prefs().SetInt("playerLevel", level);
    }
    app::GameConfig config;
    config.dataDir = data;
    config.assets = RG_ASSETS_DIR;
    config.generatedAssets.push_back(RG_BUILD_ASSETS_DIR);
    game = std::make_unique<app::GameProcess>(config, *backend);
    game->Start();
    // Sixty untimed frames take the game past its start-up, and the glyphs are prewarmed after
    // them, once the UI tree exists, to keep that work out of the timings.
    automation::Driver(*game).Frames(60);
    frame->PrewarmUi(uikit::Root::Main(), uikit::Root::Main().ContentScale());
  }

  void Frame(benchmark::State& state) {
    for (auto _ : state) {
      game->Frame();
      frame->Draw(game->Runtime().scene(), &uikit::Root::Main(), kW, kH);
      // Finish is inside the loop, so the time it takes counts as part of the frame.
      frame->GetRenderer().Finish();
    }
    // Read once after the loop: these describe the last frame drawn, not an average.
    state.counters["draws"] = frame->Stats().drawCalls;
    state.counters["tris"] = frame->Stats().triangles;
  }
};

void BM_MainScreenFrame(benchmark::State& state) {
  Game& g = Game::Get();
  g.StartAt(2);
  g.Frame(state);
}
BENCHMARK(BM_MainScreenFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FourRopeLevelFrame(benchmark::State& state) {
  Game& g = Game::Get();
  g.StartAt(16);
  std::string why;
  // The tap goes through the main screen's own start button; a failed tap skips the benchmark
  // instead of timing the wrong screen.
  if (!automation::Driver(*g.game).TapPath("MainView/btnStart", why)) {
    state.SkipWithError(("cannot start the level: " + why).c_str());
    return;
  }
  automation::Driver(*g.game).Frames(60);
  g.Frame(state);
}
BENCHMARK(BM_FourRopeLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The game is stopped before the process exits: left to the exit's static destruction, its
// windows would unsubscribe from managers already gone.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken out the arguments it knows, so whatever remains is a mistake.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Game::Get().game.reset();
  return 0;
}
