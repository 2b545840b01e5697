// Drawing an engine scene: its main camera, active and enabled mesh renderers with their
// materials, meshes rewritten in place, and the one-call PNG of a scene with its UI.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/base/Log.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/render/FrameRenderer.h"
#include "platform/uikit/Graph.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/TextField.h"
#include "tests/render/RenderSupport.h"

namespace render {
namespace {

using testing::GpuTarget;

// Half of the 750 by 1334 design size used for the UI below, which makes its content scale 0.5.
constexpr int kW = 375;
constexpr int kH = 667;
// The tests find each rope in the picture by its hue, so these two must stay well apart from each
// other and from the floor.
const glm::vec4 kOrange{1.0f, 0.54f, 0.12f, 1.0f};
const glm::vec4 kCyan{0.1f, 0.76f, 0.9f, 1.0f};

// Returns 31 points at height 0.3 with z running from -2 to 2. A wave of 0 gives a straight line;
// otherwise x swings by up to that amount, most strongly about a quarter of the way along.
std::vector<glm::vec3> Rope(float x0, float x1, float wave) {
  std::vector<glm::vec3> points;
  for (int i = 0; i <= 30; ++i) {
    const float t = static_cast<float>(i) / 30.0f;
    points.push_back({x0 + (x1 - x0) * t + wave * std::sin(t * 6.0f), 0.3f, -2.0f + 4.0f * t});
  }
  return points;
}

// The mesh moves into a shared pointer held by the renderer. The returned component belongs to its
// object in the scene, so tests can rewrite, hide or disable it later.
engine::MeshRenderer& AddMesh(engine::Scene& scene, const char* name, engine::Mesh mesh,
                              glm::vec4 color) {
  engine::GameObject& o = scene.CreateObject(name);
  auto* mr = o.AddComponent<engine::MeshRenderer>();
  mr->mesh(std::make_shared<engine::Mesh>(std::move(mesh)));
  mr->material().color = color;
  return *mr;
}

// Each test gets a fresh scene: a floor, two ropes that cross near the middle, and two boxes that
// must not appear. Three meshes are therefore drawn.
class EngineSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::GameObject& cam = scene_.CreateObject("Main Camera");
    cam.tag("MainCamera");
    // From height 6, a downward tilt of 48 degrees meets the ground 6 / tan 48 = 5.4 further on,
    // at about z = 0.1, so the ropes sit in the middle of the view.
    cam.transform().position({0.0f, 6.0f, 5.5f});
    cam.transform().localEulerAngles({-48.0f, 0.0f, 0.0f});
    cam.AddComponent<engine::Camera>()->fieldOfView(40.0f);
    AddMesh(scene_, "Floor", engine::Mesh::Box({3.0f, 0.2f, 5.0f}), {0.55f, 0.42f, 0.29f, 1});
    rope1_ =
        &AddMesh(scene_, "Rope1", engine::Mesh::Tube(Rope(-1.0f, 0.8f, 0.0f), 0.09f, 10), kOrange);
    AddMesh(scene_, "Rope2", engine::Mesh::Tube(Rope(1.0f, -0.8f, 0.0f), 0.09f, 10), kCyan);
    // This box and the next stand in view in pure red and pure green, colours used nowhere else in
    // the scene, so a single pixel of either gives a wrongly drawn object away.
    AddMesh(scene_, "Hidden", engine::Mesh::Box({1, 1, 1}), {1, 0, 0, 1})
        .gameObject()
        .SetActive(false);
    AddMesh(scene_, "Disabled", engine::Mesh::Box({1, 1, 1}), {0, 1, 0, 1}).enabled(false);
  }

  // Errors are collected after the capture, so those raised by reading the picture back count as
  // well. Each test that draws through here gets the check.
  Image Draw() {
    frame_.Draw(&scene_, nullptr, kW, kH);
    Image shot = frame_.Capture();
    EXPECT_EQ(frame_.GetRenderer().TakeGlErrors(), "");
    return shot;
  }

  // Members are built in the order they are declared. The target and roots_ must stay above
  // frame_, which takes roots_ in its constructor and needs the GPU ready.
  GpuTarget& gpu_ = GpuTarget::Shared(kW, kH);
  const std::filesystem::path roots_[1] = {testing::BuildAssetsDir()};
  FrameRenderer frame_{roots_};
  engine::Scene scene_{"RenderTest"};
  engine::MeshRenderer* rope1_ = nullptr;
};

TEST_F(EngineSceneTest, DrawsActiveEnabledMeshesThroughTheMainCamera) {
  const Image shot = Draw();
  EXPECT_GT(CountPixelsOfHue(shot, Color{0.55f, 0.42f, 0.29f}, 10.0f, 0.3f), 5000);
  EXPECT_GT(CountPixelsOfHue(shot, Color{kOrange.r, kOrange.g, kOrange.b}, 8.0f, 0.5f), 500);
  EXPECT_GT(CountPixelsOfHue(shot, Color{kCyan.r, kCyan.g, kCyan.b}, 8.0f, 0.5f), 500);
  EXPECT_EQ(CountPixelsOfHue(shot, Color::Hex(0xFF0000), 10.0f, 0.5f), 0) << "inactive drawn";
  EXPECT_EQ(CountPixelsOfHue(shot, Color::Hex(0x00FF00), 10.0f, 0.5f), 0) << "disabled drawn";
  // The camera's background is the clear colour.
  const glm::vec4 bg = scene_.cameras().front()->backgroundColor();
  // A pixel near the corner, clear of the meshes. Its blue byte is compared with the 0 to 1
  // background value scaled to 255.
  EXPECT_NEAR(shot.At(2, 2)[2], bg.b * 255.0f, 1.5f);
  testing::ExpectMatchesGolden(shot, "engine-scene");
}

TEST_F(EngineSceneTest, RewrittenMeshesAreUploadedAgainAndDeadOnesReleased) {
  const Image before = Draw();
  const size_t meshes = frame_.GetRenderer().MeshCount();
  // The floor and the two ropes. The inactive box and the disabled one are not uploaded.
  EXPECT_EQ(meshes, 3u);
  // Writes into the mesh the renderer already holds, so the pointer stays the same and
  // MarkMeshChanged is what tells the renderer to upload again.
  engine::Mesh::Tube(*rope1_->mesh(), Rope(-1.0f, 0.8f, 0.5f), 0.09f, 10);
  rope1_->MarkMeshChanged();
  const Image after = Draw();
  EXPECT_EQ(frame_.GetRenderer().MeshCount(), static_cast<int>(meshes)) << "updated in place";
  EXPECT_GT(CompareImages(before, after, 8).differingPixels, 300) << "the rope moved";
  rope1_->mesh(nullptr);
  // The mesh is released in the course of a frame, so the count drops only after this draw.
  Draw();
  EXPECT_EQ(frame_.GetRenderer().MeshCount(), static_cast<int>(meshes) - 1);
}

TEST_F(EngineSceneTest, AMeshWhoseIndicesPassItsVerticesIsSkipped) {
  // A rope rewritten with indices left over from a longer tube must not read past its data,
  // whether the renderer first sees it so (a new upload) or after a good frame (an update).
  const Color orange{kOrange.r, kOrange.g, kOrange.b};
  const engine::Mesh good = *rope1_->mesh();
  engine::Mesh bad = good;
  bad.vertices.resize(bad.vertices.size() / 2);
  // Uses the vertex count already halved above, so normals and vertices agree and the leftover
  // indices are the one thing wrong.
  bad.normals.resize(bad.vertices.size());
  *rope1_->mesh() = bad;
  rope1_->MarkMeshChanged();
  // The first draw of this test, so the bad mesh arrives as a new upload. The last part repeats it
  // after a good frame, when it arrives as an update.
  Image shot = Draw();  // asserts no GL error
  EXPECT_EQ(CountPixelsOfHue(shot, orange, 8.0f, 0.5f), 0);
  EXPECT_GT(CountPixelsOfHue(shot, Color{kCyan.r, kCyan.g, kCyan.b}, 8.0f, 0.5f), 500);
  *rope1_->mesh() = good;
  rope1_->MarkMeshChanged();
  EXPECT_GT(CountPixelsOfHue(Draw(), orange, 8.0f, 0.5f), 500);
  *rope1_->mesh() = bad;
  rope1_->MarkMeshChanged();
  EXPECT_EQ(CountPixelsOfHue(Draw(), orange, 8.0f, 0.5f), 0);
}

TEST_F(EngineSceneTest, StripedMaterialsBandTheirMeshInItsOwnColour) {
  const Image plain = Draw();
  // No MarkMeshChanged is needed: the pattern belongs to the material, and the mesh itself is
  // unchanged.
  rope1_->material().pattern = "stripes";
  const Image striped = Draw();
  EXPECT_GT(CompareImages(plain, striped, 20).differingPixels, 150);
  EXPECT_GT(CountPixelsOfHue(striped, Color{kOrange.r, kOrange.g, kOrange.b}, 8.0f, 0.5f), 500);
}

TEST_F(EngineSceneTest, BurstEffectsPlayOnceEachTimeTheyAppear) {
  engine::GameObject& effect = scene_.CreateObject("effect_shengli");
  effect.transform().position({0.0f, 0.8f, 0.0f});
  auto* mr = effect.AddComponent<engine::MeshRenderer>();
  mr->material().color = {0.8f, 0.2f, 1.0f, 1.0f};
  mr->material().pattern = "burst";
  const Color violet{0.8f, 0.2f, 1.0f};
  // Each call draws a frame, so counting also moves the burst on.
  auto violetPixels = [&] { return CountPixelsOfHue(Draw(), violet, 10.0f, 0.5f); };
  EXPECT_GT(violetPixels(), 100) << "a burst where the effect appeared";
  for (int i = 0; i < 40; ++i)
    Draw();
  EXPECT_EQ(violetPixels(), 0) << "over after its lifetime, though the object stays";
  effect.SetActive(false);
  // This frame lets the renderer see the object gone. Without it, switching off and on between two
  // draws would look like no change, and no new burst would start.
  Draw();
  effect.SetActive(true);
  EXPECT_GT(violetPixels(), 100) << "shown again: a new burst";
}

TEST_F(EngineSceneTest, ASceneWithoutCameraDrawsOnlyItsUi) {
  scene_.cameras().front()->enabled(false);
  uikit::Root root;
  root.SetScreenSize(kW, kH);
  auto box = std::make_unique<uikit::Graph>();
  box->SetShape(uikit::GraphShape::Rect);
  box->SetFill({255, 255, 255, 255});
  box->SetSize(100, 100);
  root.AddChild(std::move(box));
  // Called directly because the fixture's Draw passes no UI.
  frame_.Draw(&scene_, &root, kW, kH);
  const Image shot = frame_.Capture();
  EXPECT_EQ(CountPixelsOfHue(shot, Color{kOrange.r, kOrange.g, kOrange.b}, 8.0f, 0.5f), 0);
  // No content scale is set here, so one UI unit is one pixel and the square covers exactly 10000
  // of them, with no colour tolerance.
  EXPECT_EQ(CountPixelsNear(shot, Color::Hex(0xFFFFFF), 0), 100 * 100);
}

TEST_F(EngineSceneTest, RenderToPngWritesTheSceneAndItsUi) {
  uikit::Root root;
  root.SetScreenSize(kW, kH);
  // The scale is 375 / 750 = 0.5. Text placed at 40, 40 in a 600 by 100 box lands at 20, 20 in 300
  // by 50 pixels, the area searched below.
  root.SetContentScaleFactor(750, 1334);
  auto text = std::make_unique<uikit::TextField>();
  text->SetText("Level 1");
  text->SetFontSize(60);
  text->SetColor({255, 255, 255, 255});
  text->SetXY(40, 40);
  text->SetSize(600, 100);
  root.AddChild(std::move(text));
  const auto png = std::filesystem::path(RG_BIN_DIR) / "render-tests" / "scene-ui.png";
  // A picture left by an earlier run would otherwise pass for this one.
  std::filesystem::remove(png);
  ASSERT_TRUE(RenderToPng(&scene_, &root, kW, kH, png, roots_));
  const auto shot = ReadPng(png);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, kW);
  EXPECT_EQ(shot->height, kH);
  EXPECT_GT(CountPixelsOfHue(*shot, Color{kCyan.r, kCyan.g, kCyan.b}, 8.0f, 0.5f), 500);
  EXPECT_GT(CountPixelsNear(*shot, Color::Hex(0xFFFFFF), 40, 20, 20, 300, 50), 100)
      << "the text, drawn at the root's content scale";

  // The caller's context is current again: drawing here still works.
  EXPECT_GT(CountPixelsOfHue(Draw(), Color{kCyan.r, kCyan.g, kCyan.b}, 8.0f, 0.5f), 500);

  platform::LogCapture log;
  // Directories cannot be created under /proc, even by root, so this write fails whoever runs the
  // test.
  EXPECT_FALSE(RenderToPng(&scene_, &root, kW, kH, "/proc/no-such-dir/x.png", roots_))
      << "a picture that cannot be written is a failure, not a silent success";
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "/proc/no-such-dir/x.png"));
}

}  // namespace
}  // namespace render
