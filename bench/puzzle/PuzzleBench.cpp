// One frame of the board with four ropes while a handle glides between two holes: the handle
// controller, the session, the tweens, the rope solver and the pool, headless.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "game/harness/PuzzleHarness.h"
#include "game/puzzle/MyGameManager.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/state/MyGameInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/Runtime.h"

namespace {

void BM_FourRopeFrameWhileGliding(benchmark::State& state) {
  platform::Log::SetEchoLevel(platform::LogLevel::Error);
  levelcheck::PuzzleHarness board(RG_ASSETS_DIR, 30);
  auto& session = MyGameManager::Instance();
  if (session.levelConfig->ropeNumber != 4) {
    state.SkipWithError("level 30 should have four ropes");
    return;
  }
  board.Seconds(2.5);  // ropes at their length
  // Free holes to glide between.
  std::vector<int> free;
  for (int h = 0; h < board.HoleCount(); ++h)
    if (board.RopeIn(h) < 0) free.push_back(h);
  const int rope = board.RopeIn(0) >= 0 ? board.RopeIn(0) : session.currRopes.front();
  board.TapHole(board.HoleOf(rope));
  board.Frames(14);
  RopeHandleControl& handles = *session.handleControl;
  int target = 0;
  for (auto _ : state) {
    if (board.RopesLeft() < 4) {
      // A glide freed a rope: the same board again.
      state.PauseTiming();
      session.ReStart();
      board.Seconds(2.5);
      board.TapHole(board.HoleOf(rope));
      board.Frames(14);
      state.ResumeTiming();
    } else if (!handles.isMoving && handles.currHandle) {
      // Lifted and idle: start a glide to the farther free hole.
      state.PauseTiming();
      board.TapHole(free[static_cast<std::size_t>(target)]);
      target = (target + 1) % static_cast<int>(free.size());
      state.ResumeTiming();
    } else if (!handles.isMoving) {
      state.PauseTiming();
      board.TapHole(board.HoleOf(rope));
      board.Frames(14);
      state.ResumeTiming();
    }
    board.runtime().Frame();
  }
}
BENCHMARK(BM_FourRopeFrameWhileGliding)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
