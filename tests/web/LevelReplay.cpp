// level_replay ASSETS GENERATED DATA_DIR: a new player's level 1 played headless by the same
// taps every run (the tutorial's solution), printing a hash of every rope particle every ten
// frames. Built for the desktop and for the web (run under node), the two outputs show
// whether the game's motion is the same to the bit on both.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/Backend.h"
#include "app/GameProcess.h"
#include "app/automation/Driver.h"
#include "game/puzzle/RopeSolver.h"
#include "platform/base/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/rope/Solver.h"
#include "tests/rope/PositionHash.h"

namespace {

std::uint64_t HashRopes(app::GameProcess& game) {
  std::uint64_t h = rope::testing::kHashBasis;
  const engine::Scene* scene = game.Runtime().scene();
  if (!scene) return 0;
  for (RopeSolver* s : scene->FindObjectsOfType<RopeSolver>())
    h = rope::testing::HashPositions(s->solver(), h);
  return h;
}

void Print(app::GameProcess& game, int frame) {
  std::printf("frame %d: %016llx\n", frame, static_cast<unsigned long long>(HashRopes(game)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: level_replay ASSETS GENERATED DATA_DIR\n");
    return 2;
  }
  try {
    platform::Log::SetEchoLevel(platform::LogLevel::Error);
    app::GameConfig config;
    config.assets = argv[1];
    config.generatedAssets.push_back(argv[2]);
    config.dataDir = argv[3];
    const std::unique_ptr<app::Backend> backend = app::MakeHeadlessBackend();
    app::GameProcess game(config, *backend);
    game.Start();
    automation::Driver driver(game);
    driver.Frames(5);
    int frame = 5;
    std::string why;
    for (const int hole : {3, 0}) {
      const std::optional<glm::vec2> at = driver.HolePoint(hole, why);
      if (!at) {
        std::fprintf(stderr, "level_replay: %s\n", why.c_str());
        return 1;
      }
      driver.Tap(*at);
      for (int i = 0; i < 14; ++i, ++frame) {
        driver.Frames(1);
        Print(game, frame);
      }
    }
    for (int i = 0; i < 120; ++i, ++frame) {
      driver.Frames(1);
      if (frame % 10 == 0) Print(game, frame);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "level_replay: %s\n", e.what());
    return 1;
  }
}
