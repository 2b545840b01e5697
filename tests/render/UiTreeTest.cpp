// Drawing a uikit tree: what is shown, where, with alpha, grayed, clipping, pictures and text.
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/UiTreeRenderer.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Component.h"
#include "platform/uikit/Graph.h"
#include "platform/uikit/Group.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/TextField.h"
#include "tests/render/RenderSupport.h"

namespace render {
namespace {

using testing::GpuTarget;

// Each test builds a small uikit tree under a root, draws it over black and checks single pixels
// or counts of a colour. The root measures 750 x 1334 UI units on a 375 x 667 screen, so positions
// given in UI units halve on their way to pixels. Draw records the tree afresh on each call, so a
// node changed between two calls shows its new state in the second picture. The tree renderer and
// the atlas are shared by the draws of one test, which lets the text test follow the glyphs being
// made.
constexpr int kW = 375;
constexpr int kH = 667;

// Builds a child, places it and hands it to the parent, which owns it from then on. The returned
// reference lets a test go on changing the node while the tree holds it.
template <typename T>
T& Add(uikit::Component& parent, const char* name, float x, float y, float w, float h) {
  auto child = std::make_unique<T>();
  child->SetName(name);
  child->SetXY(x, y);
  child->SetSize(w, h);
  return parent.Add(std::move(child));
}

uikit::Graph& Box(uikit::Component& parent, const char* name, float x, float y, float w, float h,
                  uikit::Color fill, uikit::GraphShape shape = uikit::GraphShape::Rect) {
  auto& g = Add<uikit::Graph>(parent, name, x, y, w, h);
  g.SetShape(shape);
  g.SetFill(fill);
  return g;
}

class UiTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.SetScreenSize(kW, kH);
    root_.SetContentScaleFactor(750, 1334);  // half scale: UI units are twice the pixels
  }

  // Records the tree into a new list, renders it and reads it back. The GL errors are taken last
  // so that those of the read-back count too.
  Image Draw() {
    UiDrawList list(*atlas_);
    tree_.Record(root_, list);
    gpu_.renderer->BeginFrame(kW, kH, Color::Hex(0x000000));
    gpu_.renderer->DrawUi(list);
    Image shot = gpu_.renderer->ReadPixels();
    EXPECT_EQ(gpu_.renderer->TakeGlErrors(), "");
    return shot;
  }
  // Colour of the pixel at UI units (x, y).
  const std::uint8_t* At(const Image& image, float x, float y) {
    // Halves and truncates, so (110, 105) reads pixel (55, 52). The result points into the image,
    // which must outlive its use.
    return image.At(static_cast<int>(x * 0.5f), static_cast<int>(y * 0.5f));
  }

  // Must stay declared before tree_, whose initialiser takes the renderer from it.
  GpuTarget& gpu_ = GpuTarget::Shared(kW, kH);
  std::unique_ptr<GlyphAtlas> atlas_ = testing::MakeAtlas();
  UiTreeRenderer tree_{gpu_.renderer.get()};
  uikit::Root root_;
};

TEST_F(UiTreeTest, DrawsWhatIsShownWhereItIs) {
  auto& panel = Add<uikit::Component>(root_, "panel", 100, 100, 500, 800);
  Box(panel, "bg", 0, 0, 500, 800, {40, 60, 200, 255}, uikit::GraphShape::RoundRect)
      .SetCornerRadius(40);
  Box(panel, "hidden", 20, 20, 100, 100, {255, 0, 0, 255}).SetVisible(false);
  auto& group = Add<uikit::Group>(panel, "group", 0, 0, 0, 0);
  group.SetVisible(false);
  // The box is a child of the panel, not of the group; the link set here is what makes it vanish
  // with the hidden group.
  Box(panel, "inGroup", 200, 20, 100, 100, {255, 0, 0, 255}).SetGroup(&group);
  Box(panel, "gray", 20, 200, 100, 100, {255, 0, 0, 255}).SetGrayed(true);
  Box(panel, "half", 200, 200, 100, 100, {255, 255, 255, 255}).SetAlpha(0.5f);
  auto& clip = Add<uikit::Component>(panel, "clip", 20, 400, 100, 100);
  clip.SetClip(true);
  Box(clip, "overflow", 0, 0, 300, 100, {0, 255, 0, 255});
  auto& turned = Box(panel, "turned", 300, 600, 100, 100, {255, 200, 0, 255});
  turned.SetPivot(0.5f, 0.5f);
  turned.SetRotation(45);

  const Image shot = Draw();
  const auto* bg = At(shot, 300, 150);
  EXPECT_EQ(bg[2], 200) << "the panel's fill";
  // In the panel's own units this is (10, 5), about 46 from the corner circle's centre at (40, 40)
  // and so beyond the radius of 40. The black background shows.
  EXPECT_EQ(At(shot, 110, 105)[2], 0) << "outside the rounded corner";
  EXPECT_EQ(At(shot, 170, 170)[0], 40) << "a hidden child draws nothing";
  EXPECT_EQ(At(shot, 350, 170)[0], 40) << "a hidden group's member draws nothing";
  const auto* gray = At(shot, 170, 350);
  EXPECT_EQ(gray[0], gray[1]);
  EXPECT_EQ(gray[1], gray[2]);
  // Red's luminance weight is 0.299, and 0.299 x 255 is about 76.
  EXPECT_NEAR(gray[0], 76, 2) << "red desaturated by luminance";
  const auto* half = At(shot, 350, 350);
  // Half white over the panel's (40, 60, 200) gives about 147 in red and 227 in blue.
  EXPECT_NEAR(half[0], (255 + 40) / 2, 2);
  EXPECT_NEAR(half[2], (255 + 200) / 2, 2);
  EXPECT_EQ(At(shot, 170, 550)[1], 255) << "inside the clip";
  // The clip ends at x = 220 while the green box inside it would reach 420, so at 300 the panel's
  // own green of 60 must show.
  EXPECT_EQ(At(shot, 300, 550)[1], 60) << "the clip cuts the overflow";
  // Turned by 45 degrees about its centre: the centre is filled, the box's old corner is not.
  EXPECT_EQ(At(shot, 450, 750)[1], 200);
  // The turned square reaches 70.7 from its centre along each axis. This point is 46 off in both x
  // and y, and 46 + 46 = 92 is more than 70.7, so it lies outside.
  EXPECT_EQ(At(shot, 404, 704)[1], 60);

  testing::ExpectMatchesGolden(shot, "ui-tree");
}

TEST_F(UiTreeTest, PicturesDrawTheirShapesScaledToTheImage) {
  auto picture = std::make_shared<uikit::Picture>();
  picture->name = "coin";
  picture->width = 100;
  picture->height = 100;
  uikit::Shape disc;
  disc.type = uikit::ShapeType::Ellipse;
  disc.rect = {0, 0, 100, 100};
  disc.gradient =
      uikit::Gradient{uikit::Gradient::Kind::Radial, {255, 240, 0, 255}, {255, 120, 0, 255}};
  disc.lineWidth = 6;
  disc.lineColor = {120, 60, 0, 255};
  uikit::Shape glyph;
  glyph.type = uikit::ShapeType::Glyph;
  glyph.rect = {0, 0, 100, 100};
  glyph.text = "元";
  glyph.fontSize = 60;
  glyph.fill = uikit::Color{200, 0, 0, 255};
  picture->shapes = {disc, glyph};

  // The 100-unit picture fills 400 UI units, a scale of 4, and the screen halves that: one picture
  // unit becomes 2 pixels and the outline of 6 becomes 12.
  auto& image = Add<uikit::Image>(root_, "imgCoin", 100, 100, 400, 400);
  image.SetPicture(picture);
  const Image shot = Draw();
  // Three UI units below the image's top edge, so within the outline, whose red is 120.
  const auto* rim = At(shot, 300, 103);
  EXPECT_GT(rim[0], 90);
  EXPECT_LT(rim[0], 150) << "the outline at the top of the scaled disc";
  // Lies 150 of the 200 units from the centre towards the left edge, past the outline. The green
  // there must still be above the gradient's outer value of 120.
  const auto* inner = At(shot, 150, 300);
  EXPECT_GT(inner[1], 120) << "gradient towards the edge";
  // This area is in pixels, unlike those given to At: the image's 100 to 500 UI units become 50 to
  // 250.
  EXPECT_GT(CountPixelsOfHue(shot, Color::Hex(0xC80000), 6.0f, 0.8f, 50, 50, 200, 200), 200)
      << "the glyph in red";
  EXPECT_EQ(At(shot, 520, 300)[0], 0) << "nothing beyond the image";
}

TEST_F(UiTreeTest, TextIsDrawnAtScreenSizeAndPrewarmed) {
  auto& text = Add<uikit::TextField>(root_, "txtLevel", 0, 100, 750, 100);
  text.SetText("第 3 关");
  text.SetFontSize(60);
  text.SetColor({255, 255, 255, 255});
  text.SetAlign(uikit::Align::Center);
  text.MutableStyle().valign = uikit::VertAlign::Middle;
  const int added = tree_.Prewarm(root_, *atlas_, root_.ContentScale());
  EXPECT_EQ(added, 4) << "three characters and a space at 30 px";
  const size_t glyphs = atlas_->GlyphCount();
  const Image shot = Draw();
  // The "3" is already there from the first text, so ten digits add nine glyphs.
  EXPECT_EQ(atlas_->GlyphCount(), glyphs) << "drawing needed no new glyph";
  // Numbers the game writes in later were warmed in the same style.
  EXPECT_EQ(tree_.Prewarm(root_, *atlas_, root_.ContentScale(), "0123456789"), 9);
  text.SetText("第 12 关");
  // The picture is dropped; this draw is made to see whether the new digits cost any glyph beyond
  // the nine.
  Draw();
  EXPECT_EQ(atlas_->GlyphCount(), glyphs + 9);
  // Uses the picture of the first text. The field's 100 to 200 UI units are pixel rows 50 to 99;
  // the rows above and below are checked for strays next.
  const int inside = CountPixelsNear(shot, Color::Hex(0xFFFFFF), 60, 0, 50, kW, 50);
  EXPECT_GT(inside, 150);
  EXPECT_EQ(CountPixelsNear(shot, Color::Hex(0xFFFFFF), 60, 0, 0, kW, 50) +
                CountPixelsNear(shot, Color::Hex(0xFFFFFF), 60, 0, 100, kW, kH - 100),
            0)
      << "text pixels outside its field";
}

TEST_F(UiTreeTest, APressedButtonDarkens) {
  auto& button = Add<uikit::Button>(root_, "btnStart", 100, 100, 200, 100);
  Box(button, "bg", 0, 0, 200, 100, {200, 200, 200, 255});
  button.SetDownEffect(uikit::DownEffect::Dark, 0.5f);
  // The effect is set but the button is not pressed yet, so the fill keeps its full 200.
  EXPECT_EQ(At(Draw(), 200, 150)[0], 200);
  button.SetPressed(true);
  // Pressing the button darkens its child box too: 200 x 0.5 = 100.
  EXPECT_NEAR(At(Draw(), 200, 150)[0], 100, 1);
}

}  // namespace
}  // namespace render
