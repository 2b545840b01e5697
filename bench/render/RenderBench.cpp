// Frame cost of the renderer at the 750 x 1334 design size on whatever GLES driver SDL finds
// (Mesa's llvmpipe on a machine without a GPU): a 4-rope board, a UI-heavy screen over it,
// building the rope tubes alone, and prewarming the glyph atlas with a screen's texts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Font.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/MeshData.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneFrame.h"
#include "platform/render/Surface.h"
#include "platform/render/UiDrawList.h"
#include "platform/render/UiTreeRenderer.h"
#include "platform/uikit/Object.h"
#include "platform/uikit/Package.h"

namespace {

constexpr int kW = 750;
constexpr int kH = 1334;
// An absolute path: the shared atlas and both prewarm benchmarks load the font from this place on
// the machine.
const char* kFullFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The order matters to the callers: FillHud takes entry 0 as its title, and FillUiHeavy puts the
// first 28 of the 34 entries on its tiles.
const std::vector<std::string>& ScreenTexts() {
  static const std::vector<std::string> texts = {
      "第 12 关", "开始游戏", "签到",        "抽奖",       "红包雨",   "分红猪",  "提现",
      "我的红包", "0.37元",   "恭喜获得",    "看视频领取", "双倍领取", "放弃",    "每日签到",
      "已领取",   "第1天",    "第2天",       "第3天",      "第4天",    "第5天",   "第6天",
      "第7天",    "幸运转盘", "剩余次数：3", "关闭",       "确定",     "取消",    "商店",
      "皮肤",     "挑战模式", "宝箱",        "继续游戏",   "重新开始", "恭喜过关"};
  return texts;
}

// What the benchmarks share: one hidden surface, its renderer and one glyph atlas. The mesh ids
// come from this renderer and mean nothing to another.
struct Gpu {
  std::unique_ptr<render::Surface> surface;
  std::unique_ptr<render::Renderer> renderer;
  std::unique_ptr<render::GlyphAtlas> atlas;
  render::MeshId board = 0, hole = 0, anchor = 0;

  // Built on the first call and kept for the life of the process, so a benchmark's first call
  // before its loop keeps the set-up out of its timings.
  static Gpu& Get() {
    static Gpu* gpu = [] {
      auto* g = new Gpu();
      render::SurfaceOptions options;
      options.width = kW;
      options.height = kH;
      options.visible = false;
      options.vsync = false;
      // The surface comes first because the renderer's meshes are created in its graphics context.
      g->surface = render::Surface::Create(options);
      g->renderer = std::make_unique<render::Renderer>();
      g->atlas = std::make_unique<render::GlyphAtlas>();
      g->atlas->AddFont(render::Font::Load(kFullFont));
      g->board = g->renderer->CreateMesh(render::MakeBox({3.2f, 0.2f, 5.2f}));
      g->hole = g->renderer->CreateMesh(render::MakeCylinder(0.16f, 0.05f, 24));
      g->anchor = g->renderer->CreateMesh(render::MakeCylinder(0.12f, 0.5f, 20));
      return g;
    }();
    return *gpu;
  }
};

const render::Color kRopeColors[4] = {render::Color::Hex(0xFF8A1E), render::Color::Hex(0xFFD21E),
                                      render::Color::Hex(0x19C3E6), render::Color::Hex(0xE6303A)};

// Rebuilds the whole scene for a moment in time. Only the ripple of the ropes depends on time, so
// equal times give equal scenes. The Clear keeps a reused scene from growing by a board and four
// ropes each frame.
void FillScene(render::SceneFrame& scene, float time) {
  Gpu& gpu = Gpu::Get();
  scene.Clear();
  // The camera stands above and in front of the board, turned 50 degrees down about the x axis.
  // The cast on the width matters: 750 / 1334 in whole numbers would give an aspect ratio of 0.
  scene.camera = render::CameraView::Perspective(
      {0.0f, 6.5f, 5.5f}, glm::angleAxis(glm::radians(-50.0f), glm::vec3{1, 0, 0}), 40.0f,
      static_cast<float>(kW) / kH);
  scene.meshes.push_back({gpu.board, glm::mat4(1.0f), render::Color::Hex(0x8C6A4A)});
  for (int i = 0; i < 8; ++i) {
    // Eight holes in a row, from x = -1.2 to 1.18.
    const float x = -1.2f + 0.34f * static_cast<float>(i);
    scene.meshes.push_back({gpu.hole, glm::translate(glm::mat4(1.0f), {x, 0.11f, 2.0f}),
                            render::Color::Hex(0x2A2A2A)});
  }
  std::vector<glm::vec3> points;
  for (int r = 0; r < 4; ++r) {
    // Start and end mirror each other: the starts are -0.9, -0.3, 0.3 and 0.9, the ends the same
    // values negated. Ripple aside, all four ropes therefore cross at x = 0 halfway along.
    const float x0 = -0.9f + 0.6f * static_cast<float>(r), x1 = 0.9f - 0.6f * static_cast<float>(r);
    scene.meshes.push_back({gpu.anchor, glm::translate(glm::mat4(1.0f), {x0, 0.35f, -2.0f}),
                            kRopeColors[r], kRopeColors[r] * 0.3f});
    // One buffer serves all four ropes. Without this each tube would also contain the points of
    // the ropes before it.
    points.clear();
    for (int i = 0; i < 48; ++i) {
      // Dividing by 47, one less than the 48 points, makes t run from exactly 0 to exactly 1, so
      // the last point reaches the far end at z = 2.
      const float t = static_cast<float>(i) / 47.0f;
      points.push_back(
          {x0 + (x1 - x0) * t + 0.05f * std::sin(time * 3.0f + t * 9.0f),
           0.2f + 0.4f * std::sin(t * 3.14159f) * (1.0f + 0.1f * static_cast<float>(r)),
           -2.0f + 4.0f * t});
    }
    scene.AddTube(points, 0.08f, kRopeColors[r]);
  }
}

void FillHud(render::UiDrawList& ui) {
  render::TextStyle title;
  title.size = 44;
  title.color = render::Color::Hex(0xFFFFFF);
  title.align = render::HAlign::Center;
  title.valign = render::VAlign::Middle;
  title.outline = 2;
  ui.FillRect({175, 40, 400, 90}, render::ShapeStyle{render::Color::Hex(0x000000, 0.4f), 45});
  ui.Text({175, 40, 400, 90}, title, ScreenTexts()[0]);
}

// Recorded after FillHud, so its nearly opaque full-screen gradient covers the title. The mix of
// gradients, borders, circles, grayed tiles and wrapped text exercises many kinds of drawing in
// one list.
void FillUiHeavy(render::UiDrawList& ui) {
  using render::Color;
  ui.FillRect({0, 0, kW, kH}, render::LinearGradient::TwoStop(Color::Hex(0x3B1F6B, 0.9f),
                                                              Color::Hex(0x12082A, 0.9f)));
  ui.FillRect({40, 200, 670, 900},
              render::ShapeStyle{Color::Hex(0xFFF4E0), 36, 6, Color::Hex(0xE8A33A)});
  render::TextStyle label;
  label.size = 28;
  label.color = Color::Hex(0x6B3A12);
  label.align = render::HAlign::Center;
  label.valign = render::VAlign::Middle;
  const auto& texts = ScreenTexts();
  for (int i = 0; i < 28; ++i) {
    // Four columns by seven rows: tile 27 falls in column 3 of row 6, at x = 550 and y = 980.
    const float x = 70.0f + 160.0f * static_cast<float>(i % 4);
    const float y = 260.0f + 120.0f * static_cast<float>(i / 4);
    // Save and Restore confine the grayed state to one tile. Without them tile 0 would turn
    // everything after it gray; as it is, only tiles 0, 5, 10, 15, 20 and 25 are.
    ui.Save();
    if (i % 5 == 0) ui.SetGrayed(true);
    ui.FillRect({x, y, 140, 100},
                render::LinearGradient::TwoStop(Color::Hex(0xFF6A3D), Color::Hex(0xD9302A)), 18);
    ui.FillCircle({x + 120, y + 16}, 12, {Color::Hex(0xFFD21E)});
    ui.Text({x, y + 20, 140, 60}, label, texts[static_cast<size_t>(i) % texts.size()]);
    ui.Restore();
  }
  // A copy of the label style, so its colour and vertical alignment carry over; only size,
  // wrapping and horizontal alignment change.
  render::TextStyle body = label;
  body.size = 24;
  body.wrap = true;
  body.align = render::HAlign::Left;
  ui.Text(
      {80, 1120, 590, 160}, body,
      "活动规则：每日登录即可签到领取红包，连续签到七天可获得额外奖励。提现金额满0.3元即可提现。");
  for (int i = 0; i < 6; ++i) {
    ui.FillRect({60.0f + 110.0f * static_cast<float>(i), 1200, 90, 90},
                render::ShapeStyle{Color::Hex(0xFFFFFF, 0.8f), 45, 3, Color::Hex(0xE8A33A)});
  }
}

// Times the complete path: filling the scene, recording the UI and drawing both. The scene and
// draw list live outside the loop and are refilled, as a running game would reuse them.
void BM_FourRopeScene(benchmark::State& state) {
  Gpu& gpu = Gpu::Get();
  render::SceneFrame scene;
  render::UiDrawList ui(*gpu.atlas);
  float time = 0.0f;
  for (auto _ : state) {
    FillScene(scene, time);
    ui.Reset(kW, kH);
    FillHud(ui);
    gpu.renderer->BeginFrame(kW, kH, scene.clearColor);
    gpu.renderer->DrawScene(scene);
    gpu.renderer->DrawUi(ui);
    gpu.renderer->Finish();
    // A step of a sixtieth of a second changes the ropes' points every iteration, so no two
    // neighbouring frames have the same tubes.
    time += 1.0f / 60.0f;
  }
  state.counters["draws"] = gpu.renderer->Stats().drawCalls;
  state.counters["tris"] = gpu.renderer->Stats().triangles;
}
BENCHMARK(BM_FourRopeScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// Time stays at 0, so every iteration draws the same picture; compared with BM_FourRopeScene, the
// added work is the heavy UI.
void BM_UiHeavyFrame(benchmark::State& state) {
  Gpu& gpu = Gpu::Get();
  render::SceneFrame scene;
  render::UiDrawList ui(*gpu.atlas);
  for (auto _ : state) {
    FillScene(scene, 0.0f);
    ui.Reset(kW, kH);
    FillHud(ui);
    FillUiHeavy(ui);
    gpu.renderer->BeginFrame(kW, kH, scene.clearColor);
    gpu.renderer->DrawScene(scene);
    gpu.renderer->DrawUi(ui);
    gpu.renderer->Finish();
  }
  state.counters["draws"] = gpu.renderer->Stats().drawCalls;
  state.counters["uiVerts"] = static_cast<double>(ui.Vertices().size());
}
BENCHMARK(BM_UiHeavyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Records the lists without drawing them, which separates the cost of building vertices and laying
// out text from that of the renderer. The Gpu is needed only for its atlas, shared with the other
// benchmarks.
void BM_RecordUiHeavy(benchmark::State& state) {
  Gpu& gpu = Gpu::Get();
  render::UiDrawList ui(*gpu.atlas);
  for (auto _ : state) {
    ui.Reset(kW, kH);
    FillHud(ui);
    FillUiHeavy(ui);
    // Marks the vertices as used, so the compiler cannot drop the recording whose result is never
    // drawn.
    benchmark::DoNotOptimize(ui.Vertices().data());
  }
}
BENCHMARK(BM_RecordUiHeavy)->Unit(benchmark::kMicrosecond);

// FillScene is inside the timed loop, so computing the rope points counts along with building the
// tubes. Nothing is drawn, but FillScene still needs the shared Gpu for its mesh ids.
void BM_BuildFourTubes(benchmark::State& state) {
  render::SceneFrame scene;
  render::TubeMesh tubes;
  float time = 0.0f;
  for (auto _ : state) {
    FillScene(scene, time);
    tubes.Clear();
    for (const auto& t : scene.tubes) {
      // All ropes share one point array; each tube picks out its own stretch by first index and
      // count.
      tubes.Add(std::span(scene.tubePoints).subspan(t.firstPoint, t.pointCount), t.radius,
                t.options);
    }
    benchmark::DoNotOptimize(tubes.Vertices().data());
    time += 1.0f / 60.0f;
  }
  state.counters["verts"] = static_cast<double>(tubes.Vertices().size());
}
BENCHMARK(BM_BuildFourTubes)->Unit(benchmark::kMicrosecond);

// A fresh atlas filled with every text of a screen at three sizes (what loading does).
void BM_GlyphPrewarm(benchmark::State& state) {
  int glyphs = 0;
  for (auto _ : state) {
    render::GlyphAtlas atlas;
    atlas.AddFont(render::Font::Load(kFullFont));
    // Reset for each iteration, so the counter gives the glyphs of one atlas, not the sum over all
    // iterations.
    glyphs = 0;
    for (int size : {24, 32, 44})
      glyphs += atlas.Prewarm(0, size, ScreenTexts());
    benchmark::DoNotOptimize(atlas.Page(0).pixels.data());
  }
  state.counters["glyphs"] = glyphs;
}
BENCHMARK(BM_GlyphPrewarm)->Unit(benchmark::kMillisecond);

// Loading the game's UI package: every component's texts, the run-time characters in every
// text style and the game code's texts in its fields' styles, into a fresh atlas (what
// start-up pays for no first-show stall).
void BM_PackagePrewarm(benchmark::State& state) {
  // The root has to be set before Load, which is given only a path relative to it.
  uikit::Packages::SetAssetsRoot(RG_ASSETS_DIR);
  const uikit::Package& package = uikit::Packages::Load("FGUI/MainPanel");
  std::vector<std::unique_ptr<uikit::Object>> components;
  // The components are created once, before the timing starts; a null one is passed over in the
  // loop below.
  for (const std::string& name : package.ComponentNames()) {
    components.push_back(package.CreateObject(name));
  }
  const render::CodeTexts code = render::CodeTexts::Load(RG_CODE_TEXTS_FILE);
  // After SkipWithError the timed loop runs no iteration, so control goes straight to the counters
  // and the clean-up.
  if (code.characters.empty()) state.SkipWithError("no " RG_CODE_TEXTS_FILE);
  int glyphs = 0, pages = 0;
  for (auto _ : state) {
    // A new atlas each time makes every iteration start with no glyphs. Loading the font is part
    // of the measured time.
    render::GlyphAtlas atlas;
    atlas.AddFont(render::Font::Load(kFullFont));
    render::UiTreeRenderer tree(nullptr);
    glyphs = 0;
    for (const auto& c : components) {
      if (c)
        glyphs += tree.Prewarm(*c, atlas, 1.0f, render::FrameRenderer::kRuntimeCharacters, &code);
    }
    pages = atlas.PageCount();
  }
  state.counters["glyphs"] = glyphs;
  state.counters["pages"] = pages;
  uikit::Packages::Clear();
}
BENCHMARK(BM_PackagePrewarm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
