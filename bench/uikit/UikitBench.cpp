// The toolkit's costs per window: loading and validating a package, building a 60-child
// window from it, and one UI frame of that window (pointer hit test and dispatch, the tween
// engine's step with three transitions and three UI tweens running).
#include <benchmark/benchmark.h>

#include <map>

#include "platform/tween/TweenEngine.h"
#include "platform/uikit/Package.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/Transition.h"
#include "platform/uikit/UiTween.h"
#include "platform/uikit/Window.h"

namespace {

// Builds its pane and indexes children, controllers and transitions by name, as screens do.
class BigWindow : public uikit::Window {
 public:
  // The pointers in both maps are borrowed from the content pane and must not be used once it is
  // gone.
  std::map<std::string, uikit::Object*> objs;
  std::map<std::string, uikit::Transition*> tions;

 protected:
  // Fills the maps that the benchmarks read straight after Show(), so they rely on this having run
  // by then.
  void OnInit() override {
    auto made = uikit::Packages::CreateObject("TestPanel", "BigView");
    // The cast is unchecked: BigView has to be a component. Ownership passes from the released
    // pointer to the new one and then to the window.
    SetContentPane(
        std::unique_ptr<uikit::Component>(static_cast<uikit::Component*>(made.release())));
    uikit::Component& pane = *ContentPane();
    // If two children share a name, the later one replaces the earlier in the map.
    for (int i = 0; i < pane.NumChildren(); ++i)
      objs[pane.GetChildAt(i)->Name()] = pane.GetChildAt(i);
    for (int i = 0; i < pane.NumTransitions(); ++i)
      tions[pane.GetTransitionAt(i)->Name()] = pane.GetTransitionAt(i);
  }
};

void Setup() {
  uikit::Packages::SetAssetsRoot(RG_SOURCE_DIR "/tests/fixtures/ui");
  // Packages outlive a single benchmark, and a benchmark function can be run several times, so
  // load only when the package is absent.
  if (uikit::Packages::Get("TestPanel") == nullptr) uikit::Packages::Load("FGUI/TestPanel");
  uikit::Root::Main().SetScreenSize(1080, 2340);
  uikit::Root::Main().SetContentScaleFactor(750, 1334);
}

void BM_LoadPackage(benchmark::State& state) {
  uikit::Packages::SetAssetsRoot(RG_SOURCE_DIR "/tests/fixtures/ui");
  for (auto _ : state) {
    // Without the removal, later passes would load a package that is already registered. Its cost
    // is part of the timing.
    uikit::Packages::Remove("TestPanel");
    benchmark::DoNotOptimize(&uikit::Packages::Load("FGUI/TestPanel"));
  }
}
BENCHMARK(BM_LoadPackage)->Unit(benchmark::kMicrosecond);

void BM_BuildWindow60(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    // The window is local to the pass, so its destruction is measured along with its construction.
    BigWindow w;
    w.Show();
    benchmark::DoNotOptimize(w.objs.size());
  }
  state.counters["children"] = 60;
}
BENCHMARK(BM_BuildWindow60)->Unit(benchmark::kMicrosecond);

void BM_UiFrame(benchmark::State& state) {
  Setup();
  // The default engine is shared by the whole process; tweens left from earlier work would add to
  // the frame time and to the count reported below.
  tween::Default().KillAll();
  BigWindow w;
  w.Show();
  for (auto& [name, t] : w.tions)
    t->Play(-1, 0);
  // These names must exist in BigView, since indexing the map with an unknown name yields a null
  // pointer.
  for (const char* name : {"txt7", "img8", "n9"}) {
    uikit::TweenFade(*w.objs[name], 0.2f, 1.0f).SetLoops(tween::kForever, tween::LoopType::Yoyo);
  }
  uikit::Root& root = uikit::Root::Main();
  int frame = 0;
  for (auto _ : state) {
    // Moves the pointer across the whole 1080 by 2340 screen, wrapping at the edges: frame 30
    // gives x = 1110 % 1080 = 30 and y = 1590.
    const float x = static_cast<float>((frame * 37) % 1080);
    const float y = static_cast<float>((frame * 53) % 2340);
    // Presses on frames 0, 20, 40 and releases on 10, 30, 50, so half of the moves happen with the
    // pointer down.
    if (frame % 20 == 0) root.PointerDown({x, y});
    root.PointerMove({x, y});
    if (frame % 20 == 10) root.PointerUp({x, y});
    tween::Default().Update(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(root.IsTouchOverUI());
    ++frame;
  }
  state.counters["tweens"] = static_cast<double>(tween::Default().ActiveCount());
  // Must follow the count above and come before w is destroyed, because the tweens act on the
  // window's objects and the engine outlives them.
  tween::Default().KillAll();
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
