// Renders a small board scene headless (SDL's offscreen driver) and checks the picture: a
// board, two rope tubes in their colours, a burst, and the UI over it with text.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/MeshData.h"
#include "platform/render/SceneFrame.h"
#include "platform/render/UiDrawList.h"
#include "tests/render/RenderSupport.h"

namespace render {
namespace {

using testing::GpuTarget;

// Each test draws a 375 x 667 frame on the shared GPU target and judges the pixels read back from
// it. Draw builds the 3D scene and the UI list, renders both and returns the picture; the tests
// then count pixels by colour or hue, compare two pictures with each other, or compare one with a
// golden image. The renderer lives for the whole process, while the atlas and the board mesh are
// made anew for each test.
constexpr int kW = 375;
constexpr int kH = 667;
const Color kOrange = Color::Hex(0xFF8A1E);
const Color kCyan = Color::Hex(0x19C3E6);
const Color kBoard = Color::Hex(0x8C6A4A);
// The text box spans x 40 to 335 and y 40 to 100, well inside the panel Draw puts behind it (20 to
// 355, 30 to 110).
const Rect kTextBox{40, 40, 295, 60};

// Gives 25 points with z running from -2 to 2. The sine makes the middle rise by sag above the
// ends: with sag 0.6 the height goes from 0.25 to 0.85 at i = 12 and back.
std::vector<glm::vec3> RopePath(float x0, float x1, float sag) {
  std::vector<glm::vec3> points;
  for (int i = 0; i <= 24; ++i) {
    const float t = static_cast<float>(i) / 24.0f;
    points.push_back({x0 + (x1 - x0) * t, 0.25f + sag * std::sin(t * 3.14159f), -2.0f + 4.0f * t});
  }
  return points;
}

class SceneRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    atlas_ = testing::MakeAtlas();
    board_ = gpu_.renderer->CreateMesh(MakeBox({3.0f, 0.2f, 5.0f}));
  }
  // The shared renderer outlives the test, so the mesh has to be given back here or each test
  // would leave one behind.
  void TearDown() override { gpu_.renderer->DestroyMesh(board_); }

  Image Draw(bool withText) {
    SceneFrame scene;
    scene.camera = CameraView::Perspective({0.0f, 6.0f, 5.5f},
                                           glm::angleAxis(glm::radians(-48.0f), glm::vec3{1, 0, 0}),
                                           40.0f, static_cast<float>(kW) / kH);
    scene.meshes.push_back({board_, glm::mat4(1.0f), kBoard});
    // The ropes cross in plan at t = 0.56, where their heights are about 0.84 and 0.55. That gap
    // exceeds the two radii together (0.18), so the tubes pass over each other without touching.
    const auto a = RopePath(-1.0f, 0.8f, 0.6f);
    const auto b = RopePath(1.0f, -0.8f, 0.3f);
    scene.AddTube(a, 0.09f, kOrange);
    scene.AddTube(b, 0.09f, kCyan);
    BurstDraw burst;
    burst.origin = {0.0f, 0.6f, 2.0f};
    burst.color = Color::Hex(0xFFE14D);
    burst.age = 0.15f;
    scene.bursts.push_back(burst);

    UiDrawList ui(*atlas_);
    ui.Reset(kW, kH);
    ui.FillRect({20, 30, 335, 80},
                LinearGradient::TwoStop(Color::Hex(0x3A2E6B, 0.85f), Color::Hex(0x1B1740, 0.85f)),
                16.0f);
    if (withText) {
      TextStyle style;
      style.size = 32;
      style.color = Color::Hex(0xFFFFFF);
      style.align = HAlign::Center;
      style.valign = VAlign::Middle;
      ui.Text(kTextBox, style, "第 12 关 Level");
    }
    // Save and Restore confine the gray state to the first circle; the second, in the same red,
    // must come out coloured.
    ui.Save();
    ui.SetGrayed(true);
    ui.FillCircle({60, 600}, 30, {Color::Hex(0xE0302A)});
    ui.Restore();
    ui.FillCircle({315, 600}, 30, {Color::Hex(0xE0302A), 0, 4, Color::Hex(0xFFFFFF)});

    scene.clearColor = Color::Hex(0x20232A);
    gpu_.renderer->BeginFrame(kW, kH, scene.clearColor);
    // The scene goes first so that the UI lies over it.
    gpu_.renderer->DrawScene(scene);
    gpu_.renderer->DrawUi(ui);
    Image shot = gpu_.renderer->ReadPixels();
    EXPECT_EQ(gpu_.renderer->TakeGlErrors(), "");
    return shot;
  }

  // Fetching the target makes its GL context current, which has to happen before SetUp creates the
  // board mesh.
  GpuTarget& gpu_ = GpuTarget::Shared(kW, kH);
  std::unique_ptr<GlyphAtlas> atlas_;
  MeshId board_ = 0;
};

TEST_F(SceneRenderTest, BoardTubesAndTextAreDrawn) {
  const Image shot = Draw(true);
  ASSERT_EQ(shot.width, kW);
  ASSERT_EQ(shot.height, kH);

  const Color clear = Color::Hex(0x20232A);
  // The limit is 187593 of the 250125 pixels, so at least about a quarter of the frame must differ
  // from the clear colour.
  EXPECT_LT(CountPixelsNear(shot, clear, 2), kW * kH * 3 / 4) << "the frame is (nearly) blank";
  EXPECT_GT(CountPixelsOfHue(shot, kBoard, 10.0f, 0.3f), 5000) << "no board";
  EXPECT_GT(CountPixelsOfHue(shot, kOrange, 8.0f, 0.5f), 800) << "no orange rope";
  EXPECT_GT(CountPixelsOfHue(shot, kCyan, 8.0f, 0.5f), 800) << "no cyan rope";

  const auto box = [&](const Rect& r, auto&& count) {
    return count(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                 static_cast<int>(r.h));
  };
  const int white = box(kTextBox, [&](int x, int y, int w, int h) {
    return CountPixelsNear(shot, Color::Hex(0xFFFFFF), 40, x, y, w, h);
  });
  EXPECT_GT(white, 300) << "no text pixels inside the text box";
  // The grayed circle has no red left; the plain one keeps it.
  EXPECT_EQ(CountPixelsOfHue(shot, Color::Hex(0xE0302A), 10.0f, 0.3f, 30, 570, 60, 60), 0);
  // A circle of radius 30 covers about 2827 pixels; 1500 leaves room for the white outline and the
  // blended edge.
  EXPECT_GT(CountPixelsOfHue(shot, Color::Hex(0xE0302A), 10.0f, 0.3f, 285, 570, 60, 60), 1500);

  testing::ExpectMatchesGolden(shot, "scene");
}

TEST_F(SceneRenderTest, TextOnlyChangesItsBox) {
  const Image with = Draw(true);
  const Image without = Draw(false);
  const ImageDiff diff = CompareImages(without, with, 8);
  ASSERT_TRUE(diff.sameSize);
  // Without enough changed pixels the loop below would pass with nothing to check.
  ASSERT_GT(diff.differingPixels, 200);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (diff.diff.At(x, y)[1] != 0) continue;  // same pixel
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      EXPECT_TRUE(fx >= kTextBox.x && fx < kTextBox.x + kTextBox.w && fy >= kTextBox.y &&
                  fy < kTextBox.y + kTextBox.h)
          << "text pixel outside its box at " << x << "," << y;
      // Stops at the first stray pixel, since a misplaced text could otherwise report thousands.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST_F(SceneRenderTest, DrawingTheSameFrameTwiceGivesTheSamePicture) {
  const Image first = Draw(true);
  const Image second = Draw(true);
  EXPECT_EQ(CompareImages(first, second, 0).differingPixels, 0);
  // Both draws use the same atlas_, so the first one has already uploaded the glyphs and the
  // second, whose stats are read here, has nothing new to send.
  EXPECT_EQ(gpu_.renderer->Stats().glyphUploads, 0) << "glyph pages re-uploaded unchanged";
}

}  // namespace
}  // namespace render
