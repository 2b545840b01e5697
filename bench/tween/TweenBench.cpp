// One frame of the tween engine with many tweens running, and the cost of starting one.
#include <benchmark/benchmark.h>

#include <vector>

#include <glm/vec3.hpp>

#include "platform/tween/TweenEngine.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// n running tweens, a mix of float, vector and path moves; forever loops keep them running.
void BM_UpdateRunningTweens(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  tween::TweenEngine engine;
  std::vector<float> floats(static_cast<std::size_t>(n));
  std::vector<glm::vec3> vecs(static_cast<std::size_t>(n));
  int updates = 0;
  for (int i = 0; i < n; ++i) {
    float& f = floats[static_cast<std::size_t>(i)];
    glm::vec3& v = vecs[static_cast<std::size_t>(i)];
    const float duration = 0.5f + static_cast<float>(i % 7) * 0.25f;
    tween::Tween t;
    switch (i % 3) {
      case 0:
        t = engine.To([&f] { return f; }, [&f](float x) { f = x; }, 1.0f, duration);
        break;
      case 1:
        t = engine.To([&v] { return v; }, [&v](glm::vec3 x) { v = x; }, glm::vec3(1, 2, 3),
                      duration);
        break;
      default:
        t = engine.Path([&v] { return v; }, [&v](glm::vec3 x) { v = x; },
                        {glm::vec3(1, 0, 0), glm::vec3(1, 1, 0)}, duration);
        break;
    }
    t.SetLoops(tween::kForever, tween::LoopType::Yoyo).OnUpdate([&updates] { ++updates; });
  }
  for (auto _ : state) {
    engine.Update(kFrame, kFrame);
    benchmark::DoNotOptimize(updates);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_UpdateRunningTweens)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Start a 0.2 s move and run it to completion: the cost a handle drop pays.
void BM_StartAndFinishMove(benchmark::State& state) {
  tween::TweenEngine engine;
  glm::vec3 pos(0.0f);
  for (auto _ : state) {
    engine.To([&] { return pos; }, [&](glm::vec3 p) { pos = p; }, glm::vec3(1.0f), 0.2f)
        .SetEase(tween::Ease::Linear);
    for (int i = 0; i < 12; ++i)
      engine.Update(kFrame, kFrame);
    benchmark::DoNotOptimize(pos);
  }
}
BENCHMARK(BM_StartAndFinishMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
