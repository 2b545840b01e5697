// Engine scenarios: one runtime frame of a busy board, and loading a 200-object scene.
#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/Input.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/tween/TweenEngine.h"

namespace {

using nlohmann::json;

// A component with a little per-frame work, like a rope's retraction check.
class Spinner : public engine::Component {
 public:
  // Degrees a second. BoardScene gives each hole its own value, from 10 to 28.
  float speed = 30.0f;
  void Load(engine::Fields& f) override { f.Get("speed", speed); }
  void Update() override {
    angle += speed * engine::Time::deltaTime();
    // One subtraction is enough while a frame adds less than a full turn: 360.3 becomes 0.3.
    // Exactly 360 stays until the next frame.
    if (angle > 360.0f) angle -= 360.0f;
  }
  float angle = 0.0f;
};

// 200 objects: a camera, 10 rows of 19 holes with colliders and renderers, a few spinners.
json BoardScene() {
  json objects = json::array();
  objects.push_back({{"name", "Main Camera"},
                     {"tag", "MainCamera"},
                     {"transform", {{"position", {0, 8, 9}}, {"rotation", {-40, 0, 0}}}},
                     {"components", {{{"type", "Camera"}, {"fieldOfView", 40}}}}});
  // Each of the 190 holes carries a collider, a renderer and a Spinner, so updates and ray casts
  // both have work across the whole board.
  for (int row = 0; row < 10; ++row) {
    json holes = json::array();
    // Hole positions are local to their row: x runs from -5.4 to 5.4 in steps of 0.6, and the
    // row's transform supplies the depth, down to -7.2 for row 9.
    for (int i = 0; i < 19; ++i) {
      holes.push_back(
          {{"name", "Hole" + std::to_string(i)},
           {"tag", "Handle"},
           {"transform", {{"position", {i * 0.6 - 5.4, 0, 0}}}},
           {"components",
            {{{"type", "BoxCollider"}, {"size", {0.5, 0.2, 0.5}}},
             {{"type", "MeshRenderer"},
              {"color", {0.8, 0.8, 0.8}},
              {"mesh",
               {{"shape", "cylinder"}, {"radius", 0.2}, {"height", 0.1}, {"segments", 12}}}},
             {{"type", "Spinner"}, {"speed", 10 + i}}}}});
    }
    objects.push_back({{"name", "Row" + std::to_string(row)},
                       {"transform", {{"position", {0, 0, -row * 0.8}}}},
                       {"children", holes}});
  }
  return {{"name", "Bench"}, {"objects", objects}};
}

void Register() {
  // The static's initializer runs once per process, however often the benchmarks are repeated.
  // Both call this before building a scene, because the scene names the type only by its string.
  static bool once = [] {
    engine::ComponentRegistry::Register<Spinner>("Spinner");
    return true;
  }();
  (void)once;
}

// One frame: 200 objects updated, 50 running tweens in the tween phase, 20 ray casts through
// screen points (as pointer handling would make, over a frame's worth of input).
void BM_RuntimeFrame(benchmark::State& state) {
  Register();
  engine::Runtime runtime;
  runtime.SetScene(engine::BuildScene(BoardScene(), "Bench"));
  // Sized once and never resized: the tweens keep pointers to its elements, which a reallocation
  // would leave dangling.
  std::vector<glm::vec3> targets(50, glm::vec3(0.0f));
  tween::TweenEngine tweens;
  // Durations go from 0.5 to 0.99 seconds, so the tweens do not all reach their end on the same
  // frame.
  for (int i = 0; i < 50; ++i) {
    glm::vec3* t = &targets[static_cast<std::size_t>(i)];
    tweens
        .To<glm::vec3>([t] { return *t; }, [t](glm::vec3 v) { *t = v; }, glm::vec3(1, 2, 3),
                       0.5f + 0.01f * static_cast<float>(i))
        .SetLoops(-1);
  }
  runtime.AddPhase(engine::Phase::Tweens, "tweens", [&] {
    tweens.Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
  });
  int hits = 0;
  runtime.AddPhase(engine::Phase::UI, "ray casts", [&] {
    engine::Camera* cam = engine::Camera::main();
    // The points lie on a diagonal from (40, 300) to (686, 680), so the rays go to different parts
    // of the view.
    for (int i = 0; i < 20; ++i) {
      const glm::vec3 screen(40.0f + 34.0f * static_cast<float>(i),
                             300.0f + 20.0f * static_cast<float>(i), 0.0f);
      engine::RaycastHit hit;
      hits += engine::Physics::Raycast(cam->ScreenPointToRay(screen), hit) ? 1 : 0;
    }
  });
  // Three untimed frames come first. Their ray casts also add to hits, which is why the average
  // below divides by the iterations plus 3: 997 iterations make 1000 frames.
  runtime.RunFrames(3);
  for (auto _ : state) {
    runtime.Frame();
  }
  benchmark::DoNotOptimize(hits);
  state.counters["objects"] = runtime.scene()->objectCount();
  state.counters["hits/frame"] =
      static_cast<double>(hits) / static_cast<double>(state.iterations() + 3);
}
BENCHMARK(BM_RuntimeFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Parsing the text and building, resolving and waking the scene.
void BM_LoadScene200(benchmark::State& state) {
  Register();
  // The text is made once outside the loop, so only parsing and loading are timed, not the writing
  // of the JSON.
  const std::string text = BoardScene().dump();
  for (auto _ : state) {
    auto scene = engine::LoadScene(json::parse(text), "Bench");
    benchmark::DoNotOptimize(scene.get());
    // Destroying the scene happens with the clock stopped; otherwise its teardown would count as
    // loading time.
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = 200;
}
BENCHMARK(BM_LoadScene200)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
