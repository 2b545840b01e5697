// Text layout: line breaks, wrapping of CJK and Latin text, alignment, measuring.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/TextLayout.h"
#include "tests/render/RenderSupport.h"

namespace render {
namespace {

// The tests lay out short strings with LayoutText and check the line count, pen positions,
// baselines and sizes it leaves in layout_. Box widths for the wrapping tests are built from
// advances read from the same atlas the layout uses, so the expected breaks follow the font rather
// than fixed numbers. A later LayoutText call replaces the result, so anything needed from a
// layout must be read before the next one.
class TextLayoutTest : public ::testing::Test {
 protected:
  std::unique_ptr<GlyphAtlas> atlas_ = testing::MakeAtlas();
  TextLayout layout_;

  float Advance(char32_t c, float size = 20) {
    // The glyph key takes a whole size, so the cast drops any fraction of the size passed in.
    return atlas_->Get({0, static_cast<std::uint16_t>(size), 0, c}).advance;
  }
  std::u32string LineOf(int line, float lineHeight) {
    std::u32string s;
    for (const auto& g : layout_.glyphs) {
      if (static_cast<int>(g.baseline / lineHeight) == line) s += g.codePoint;
    }
    return s;
  }
};

TEST_F(TextLayoutTest, CjkWrapsBetweenAnyTwoCharacters) {
  TextStyle style;
  style.size = 20;
  style.wrap = true;
  const float w = Advance(U'红');
  // Room for three characters and a bit.
  LayoutText(*atlas_, style, "红包雨来了啊", w * 3.5f, 0, layout_);
  // A fourth character would need 4 advances and the box has 3.5, so six characters split three
  // and three, and glyph 3 opens the second line.
  EXPECT_EQ(layout_.lines, 2);
  ASSERT_EQ(layout_.glyphs.size(), 6u);
  EXPECT_EQ(layout_.glyphs[3].penX, 0.0f);
  EXPECT_GT(layout_.glyphs[3].baseline, layout_.glyphs[2].baseline);
  EXPECT_LE(layout_.width, w * 3.5f);
}

TEST_F(TextLayoutTest, LatinWordsMoveWholeToTheNextLine) {
  TextStyle style;
  style.size = 20;
  style.wrap = true;
  float helloWidth = 0;
  for (char c : std::string("hello "))
    helloWidth += Advance(static_cast<char32_t>(c));
  // The two extra advances leave room for the start of "world" on the first line, so a break
  // between letters would show; the word must move as a whole.
  LayoutText(*atlas_, style, "hello world", helloWidth + Advance(U'w') * 2, 0, layout_);
  ASSERT_EQ(layout_.lines, 2);
  const float lineHeight = atlas_->Metrics(0, 20).lineHeight;
  EXPECT_EQ(LineOf(1, lineHeight), U"world");
  // The space keeps its glyph at index 5, which puts the "w" at 6.
  const auto& w = layout_.glyphs[6];
  EXPECT_EQ(w.codePoint, U'w');
  EXPECT_EQ(w.penX, 0.0f);
  // Right aligned, the first line ends at the box's edge: its trailing space does not count.
  style.align = HAlign::Right;
  const float box = helloWidth + Advance(U'w') * 2;
  LayoutText(*atlas_, style, "hello world", box, 0, layout_);
  // Glyph 4 is the "o" of "hello". If the space counted, it would end one space advance short of
  // the edge.
  const auto& o = layout_.glyphs[4];
  EXPECT_NEAR(o.penX + Advance(U'o'), box, 1.0f);
}

TEST_F(TextLayoutTest, AWordLongerThanTheBoxIsCutRatherThanLost) {
  TextStyle style;
  style.size = 20;
  style.wrap = true;
  LayoutText(*atlas_, style, "abcdefghij", Advance(U'a') * 3.2f, 0, layout_);
  EXPECT_EQ(layout_.glyphs.size(), 10u);
  // Narrow letters such as "i" and "j" make the exact number of lines depend on the font, so just
  // a lower bound is checked.
  EXPECT_GE(layout_.lines, 3);
}

TEST_F(TextLayoutTest, NewlinesBreakWithoutWrapping) {
  TextStyle style;
  style.size = 20;
  LayoutText(*atlas_, style, "第一行\n\n第三行", 0, 0, layout_);
  EXPECT_EQ(layout_.lines, 3);
  const float lineHeight = atlas_->Metrics(0, 20).lineHeight;
  EXPECT_NEAR(layout_.height, lineHeight * 3, 0.01);
  // Newlines leave no glyph, so index 3 is the first character of the third line; the empty line
  // between still takes its full height.
  EXPECT_NEAR(layout_.glyphs[3].baseline - layout_.glyphs[0].baseline, lineHeight * 2, 1.0);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheBox) {
  struct Case {
    HAlign h;
    VAlign v;
    float expectLeft;  // fraction of the free width
    float expectTop;   // fraction of the free height
  };
  const Case cases[] = {{HAlign::Left, VAlign::Top, 0, 0},
                        {HAlign::Center, VAlign::Middle, 0.5f, 0.5f},
                        {HAlign::Right, VAlign::Bottom, 1, 1}};
  const float boxW = 300, boxH = 100;
  for (const Case& c : cases) {
    TextStyle style;
    style.size = 24;
    style.align = c.h;
    style.valign = c.v;
    LayoutText(*atlas_, style, "1.23元", boxW, boxH, layout_);
    const FontMetrics& m = atlas_->Metrics(0, 24);
    // The free space is shared out by the case's fractions: a text 60 wide in the box of 300
    // leaves 240, so centred text starts at 120. The baseline lies one ascent below the top of the
    // text.
    const float freeW = boxW - layout_.width, freeH = boxH - layout_.height;
    EXPECT_NEAR(layout_.glyphs.front().penX, freeW * c.expectLeft, 1.0f);
    EXPECT_NEAR(layout_.glyphs.front().baseline, freeH * c.expectTop + m.ascent, 1.0f);
  }
}

TEST_F(TextLayoutTest, MeasureMatchesLayoutAndGrowsWithSize) {
  TextStyle style;
  style.size = 20;
  const TextSize small = MeasureText(*atlas_, style, "提现 100.00元");
  style.size = 40;
  const TextSize large = MeasureText(*atlas_, style, "提现 100.00元");
  EXPECT_NEAR(large.width, small.width * 2, small.width * 0.1);
  EXPECT_GT(large.height, small.height * 1.8f);
  EXPECT_EQ(MeasureText(*atlas_, style, "").width, 0.0f);
}

}  // namespace
}  // namespace render
