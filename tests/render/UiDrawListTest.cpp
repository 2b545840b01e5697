// The UI draw list: what ends up in vertices and batches for shapes, text, pictures and the
// canvas state.
#include <gtest/gtest.h>

#include "platform/render/UiDrawList.h"
#include "tests/render/RenderSupport.h"

namespace render {
namespace {

// The tests record shapes, text and pictures into a draw list and read its vertices, indices and
// batches directly, without rendering a frame. The list takes its glyphs from the fixture's atlas,
// so recording text can add glyphs there. Alpha, gray and transform end up in the vertices and the
// clip in the batch, with Save and Restore bounding how long each applies. Packed colours carry
// alpha in their top eight bits, which is what the alpha checks extract.
std::uint8_t AlphaOf(std::uint32_t packed) {
  return static_cast<std::uint8_t>(packed >> 24);
}

class UiDrawListTest : public ::testing::Test {
 protected:
  // The atlas must stay declared before the list: members are built in this order and destroyed in
  // reverse, and the list is constructed from the atlas.
  std::unique_ptr<GlyphAtlas> atlas_ = testing::MakeAtlas();
  UiDrawList list_{*atlas_};
  void SetUp() override { list_.Reset(750, 1334); }
};

TEST_F(UiDrawListTest, ShapesAndTextOfOnePageShareABatch) {
  TextStyle style;
  list_.FillRect({0, 0, 100, 50}, ShapeStyle{Color::Hex(0xFF0000), 8});
  list_.Text({0, 0, 100, 50}, style, "签到");
  list_.FillCircle({50, 50}, 20, {Color::Hex(0x00FF00)});
  list_.Text({0, 60, 100, 50}, style, "抽奖");
  list_.FillRect({0, 0, 10, 10}, LinearGradient::TwoStop(Color{}, Color::Hex(0)));
  ASSERT_EQ(list_.Batches().size(), 1u);
  // The batch names a glyph page although a plain shape opened it, so shapes and text can
  // alternate without a split.
  EXPECT_EQ(list_.Batches()[0].texture.kind, UiTexture::kGlyphPage);
  EXPECT_EQ(list_.Batches()[0].indexCount, list_.Indices().size());
  // Two rectangles, one circle and four characters make seven quads of four vertices, 28 in all.
  // The gradient with two stops needs no extra strip.
  EXPECT_EQ(list_.Vertices().size(), 4u * 7);
}

TEST_F(UiDrawListTest, APictureOrAClipStartsANewBatch) {
  TextStyle style;
  list_.Text({0, 0, 100, 50}, style, "a");
  list_.Picture(7, {0, 0, 10, 10});
  list_.Text({0, 0, 100, 50}, style, "b");
  list_.Save();
  list_.Clip({10, 10, 50, 50});
  list_.FillRect({0, 0, 100, 100}, ShapeStyle{});
  list_.Restore();
  list_.FillRect({0, 0, 100, 100}, ShapeStyle{});
  const auto batches = list_.Batches();
  // The five are text, picture, text, clipped rectangle and unclipped rectangle. Restore ends the
  // clip, so the last two cannot share a batch although they draw the same shape.
  ASSERT_EQ(batches.size(), 5u);
  EXPECT_EQ(batches[1].texture.kind, UiTexture::kPicture);
  EXPECT_EQ(batches[1].texture.index, 7u);
  EXPECT_TRUE(batches[3].clipped);
  EXPECT_EQ(batches[3].clip, (Rect{10, 10, 50, 50}));
  EXPECT_FALSE(batches[4].clipped);
  std::uint32_t covered = 0;
  for (const auto& b : batches) {
    // Each batch must begin where the one before ended; a gap would leave indices undrawn and an
    // overlap would draw some twice.
    EXPECT_EQ(b.firstIndex, covered) << "batches cover the indices in order";
    covered += b.indexCount;
  }
  EXPECT_EQ(covered, list_.Indices().size());
}

TEST_F(UiDrawListTest, StateNestsAndRestores) {
  list_.Save();
  list_.MultiplyAlpha(0.5f);
  list_.SetGrayed(true);
  list_.Transform(Affine2::Translate(100, 0));
  list_.Save();
  list_.MultiplyAlpha(0.5f);
  list_.FillRect({0, 0, 10, 10}, ShapeStyle{Color::Hex(0xFFFFFF)});
  list_.Restore();
  list_.FillRect({0, 0, 10, 10}, ShapeStyle{Color::Hex(0xFFFFFF)});
  list_.Restore();
  list_.FillRect({0, 0, 10, 10}, ShapeStyle{Color::Hex(0xFFFFFF)});
  const auto v = list_.Vertices();
  ASSERT_EQ(v.size(), 12u);
  // Alpha multiplies through the nesting: 255 x 0.5 x 0.5 = 63.75 rounds to 64, and after the
  // inner Restore 127.5 rounds to 128. Each rectangle has four vertices, so they start at 0, 4 and
  // 8.
  EXPECT_EQ(AlphaOf(v[0].color), 64);
  EXPECT_EQ(AlphaOf(v[4].color), 128);
  EXPECT_EQ(AlphaOf(v[8].color), 255);
  EXPECT_EQ(v[0].grayed, 1);
  EXPECT_EQ(v[8].grayed, 0);
  EXPECT_GT(v[4].x, 95.0f) << "translated";
  EXPECT_LT(v[8].x, 5.0f) << "transform restored";
}

TEST_F(UiDrawListTest, InvisibleDrawingAddsNothing) {
  list_.FillRect({0, 0, 0, 10}, ShapeStyle{});
  // Picture id 0 stands for no picture and draws nothing, even with a proper rectangle.
  list_.Picture(0, {0, 0, 10, 10});
  list_.Text({0, 0, 100, 20}, TextStyle{}, "");
  list_.Save();
  // With zero alpha, drawing that has a real size or real text is dropped as well.
  list_.MultiplyAlpha(0);
  list_.FillRect({0, 0, 10, 10}, ShapeStyle{});
  list_.Text({0, 0, 100, 20}, TextStyle{}, "看不见");
  list_.Restore();
  EXPECT_TRUE(list_.Vertices().empty());
  EXPECT_TRUE(list_.Indices().empty());
}

TEST_F(UiDrawListTest, AxisGradientsHonourEveryStop) {
  LinearGradient g;
  g.angle = 90;
  g.stops = {GradientStop{0, Color::Hex(0xFF0000)}, GradientStop{0.5f, Color::Hex(0x00FF00)},
             GradientStop{1, Color::Hex(0x0000FF)}};
  g.count = 3;
  list_.FillRect({0, 0, 100, 200}, g);
  const auto v = list_.Vertices();
  // Three stops cut the rectangle into two strips with four vertices each, none shared. The cut
  // falls at 0.5 x 200 = 100, and vertices 2 and 6 lie on the lower edges of their strips.
  ASSERT_EQ(v.size(), 8u) << "two strips";
  // Top strip: red at its top edge, green at the cut in the middle.
  EXPECT_EQ(v[0].color, Color::Hex(0xFF0000).Packed());
  EXPECT_EQ(v[2].color, Color::Hex(0x00FF00).Packed());
  EXPECT_FLOAT_EQ(v[2].y, 100.0f);
  EXPECT_EQ(v[6].color, Color::Hex(0x0000FF).Packed());
  // Reversed (bottom to top): blue on top.
  list_.Reset(750, 1334);
  // Angle 90 runs from top to bottom and 270 the other way, so the last stop now colours vertex 0.
  g.angle = 270;
  list_.FillRect({0, 0, 100, 200}, g);
  EXPECT_EQ(list_.Vertices()[0].color, Color::Hex(0x0000FF).Packed());
}

TEST_F(UiDrawListTest, ScaledTextIsRasterisedAtItsScreenSize) {
  TextStyle style;
  style.size = 24;
  list_.Save();
  list_.Transform(Affine2::Scale(2, 2));
  const TextSize size = list_.Text({0, 0, 200, 50}, style, "关");
  list_.Restore();
  // The count has to be taken before the Get below, which would itself add the glyph if drawing
  // had not.
  const size_t before = atlas_->GlyphCount();
  atlas_->Get({0, 48, 0, U'关'});
  EXPECT_EQ(atlas_->GlyphCount(), before) << "the 48 px glyph was made while drawing";
  // The size is reported in the text's own units.
  EXPECT_NEAR(size.width, atlas_->Get({0, 24, 0, U'关'}).advance, 1.5f);
  const auto v = list_.Vertices();
  ASSERT_EQ(v.size(), 4u);
  // The quad is as wide on screen as the 48 px glyph's bitmap, so the text is not stretched.
  EXPECT_NEAR(v[1].x - v[0].x, static_cast<float>(atlas_->Get({0, 48, 0, U'关'}).width), 0.01f);
}

}  // namespace
}  // namespace render
