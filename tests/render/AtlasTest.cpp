// The glyph atlas: caching per key, packing into pages, dirty tracking for uploads, UTF-8.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/Log.h"
#include "platform/render/GlyphAtlas.h"
#include "tests/render/RenderSupport.h"

namespace render {
namespace {

// Prewarm returns how many glyphs it newly rasterised, so repeats within a text and glyphs already
// cached count as nothing.
TEST(GlyphAtlasTest, EachKeyIsRasterisedOnce) {
  auto atlas = testing::MakeAtlas();
  EXPECT_EQ(atlas->Prewarm(0, 24, "红包红包"), 2);
  EXPECT_EQ(atlas->Prewarm(0, 24, "红包"), 0);
  // Size, outline and boldness each make a different glyph.
  EXPECT_EQ(atlas->Prewarm(0, 30, "红"), 1);
  EXPECT_EQ(atlas->Prewarm(0, 24, "红", 2), 1);
  const AtlasGlyph& plain = atlas->Get({0, 24, 0, U'红'});
  // The plain glyph is read again after this one is added, so a reference from Get has to survive
  // later insertions.
  const AtlasGlyph& bold = atlas->Get({0, 24, 0, U'红', true});
  EXPECT_NE(&plain, &bold);
  EXPECT_GT(bold.width, plain.width - 1);
  const AtlasGlyph& outlined = atlas->Get({0, 24, 2, U'红'});
  EXPECT_GE(outlined.width, plain.width + 3) << "an outline widens the glyph on both sides";
  // Two glyphs at size 24, one at 30, one outlined and one bold. The outlined Get found the glyph
  // that Prewarm had made.
  EXPECT_EQ(atlas->GlyphCount(), 5u);
}

TEST(GlyphAtlasTest, GlyphsAreCopiedWhereTheyArePlaced) {
  auto atlas = testing::MakeAtlas();
  const AtlasGlyph& g = atlas->Get({0, 40, 0, U'H'});
  ASSERT_EQ(g.page, 0);
  ASSERT_GT(g.width, 0);
  const AtlasPage& page = atlas->Page(0);
  // Pages are stored row by row, one value per pixel. Counting those above half coverage inside
  // the glyph's box shows that the ink landed where the glyph says it is.
  int inked = 0;
  for (int y = g.y; y < g.y + g.height; ++y) {
    for (int x = g.x; x < g.x + g.width; ++x)
      inked += page.pixels[y * atlas->PageSize() + x] > 128;
  }
  EXPECT_GT(inked, 40);
  EXPECT_GT(g.advance, 10.0f);
  EXPECT_GT(g.top, 20) << "an upper-case letter stands well above the baseline";
  // A space has an advance and nothing to draw.
  const AtlasGlyph& space = atlas->Get({0, 40, 0, U' '});
  // Page -1 marks a glyph with no picture, so callers must test the page before using its box.
  EXPECT_EQ(space.page, -1);
  EXPECT_GT(space.advance, 5.0f);
}

TEST(GlyphAtlasTest, FullPagesSpillIntoNewOnesWithoutOverlap) {
  // Small pages force the spill: at a full 28 by 28 pixels each, a 128-pixel page holds 4 * 4 = 16
  // glyphs, far fewer than 60.
  auto atlas = testing::MakeAtlas(128);
  std::string text;
  // The characters run from U+4E00 to U+4E3B, all three bytes long. U+4E00 becomes E4 B8 80: 4
  // from the top bits, 0x38 from the middle six and 0 from the last six.
  for (char32_t c = U'一'; c < U'一' + 60; ++c) {
    // UTF-8 of a three-byte character.
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  atlas->Prewarm(0, 28, text);
  ASSERT_GT(atlas->PageCount(), 1);
  std::vector<std::tuple<int, int, int, int, int>> boxes;
  for (char32_t c = U'一'; c < U'一' + 60; ++c) {
    const AtlasGlyph& g = atlas->Get({0, 28, 0, c});
    if (g.page < 0) continue;
    EXPECT_LE(g.x + g.width, 128);
    EXPECT_LE(g.y + g.height, 128);
    for (const auto& [p, x, y, w, h] : boxes) {
      // The comparisons are strict, so boxes may share an edge, and boxes on different pages never
      // clash.
      const bool overlap =
          p == g.page && g.x < x + w && x < g.x + g.width && g.y < y + h && y < g.y + g.height;
      EXPECT_FALSE(overlap) << "glyph U+" << std::hex << static_cast<unsigned>(c) << " overlaps";
    }
    boxes.emplace_back(g.page, g.x, g.y, g.width, g.height);
  }
}

// The dirty rows run from dirtyTop up to but not including dirtyBottom, so equal values mean
// nothing to upload. Marking a page clean leaves its version alone; adding a glyph raises it.
TEST(GlyphAtlasTest, NewGlyphsMarkTheirRowsForUpload) {
  auto atlas = testing::MakeAtlas();
  atlas->Prewarm(0, 24, "A");
  const std::uint64_t v = atlas->Page(0).version;
  atlas->MarkClean(0);
  EXPECT_EQ(atlas->Page(0).dirtyTop, atlas->Page(0).dirtyBottom);
  atlas->Prewarm(0, 24, "A");
  EXPECT_EQ(atlas->Page(0).version, v) << "a cached glyph changes nothing";
  const AtlasGlyph& g = atlas->Get({0, 24, 0, U'B'});
  EXPECT_GT(atlas->Page(0).version, v);
  EXPECT_LE(atlas->Page(0).dirtyTop, g.y);
  EXPECT_GE(atlas->Page(0).dirtyBottom, g.y + g.height);
}

TEST(GlyphAtlasTest, MissingCharactersAreBoxedAndReportedOnce) {
  auto atlas = testing::MakeAtlas(GlyphAtlas::kDefaultPageSize, /*fullFont=*/false);
  platform::LogCapture log;
  // A character no game text uses is not in the subset.
  atlas->Prewarm(0, 24, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80");  // U+1F600 twice
  // Another size means another glyph, yet no second warning: the report is made per character, not
  // per key.
  atlas->Prewarm(0, 30, "\xF0\x9F\x98\x80");
  EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("U+1F600"));
  EXPECT_GE(atlas->Get({0, 24, 0, 0x1F600}).page, 0) << "the box glyph is drawn";
}

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
  struct Case {
    std::string text;
    std::vector<char32_t> expected;
  };
  // A sequence cut short or interrupted gives one U+FFFD per bad byte, while a complete but
  // forbidden one, overlong or surrogate, gives a single U+FFFD for the whole.
  const Case cases[] = {
      {"Ab", {U'A', U'b'}},
      {"\xC3\xA9", {0xE9}},
      {"红包", {U'红', U'包'}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xE7\xBA", {0xFFFD, 0xFFFD}},                     // cut short
      {"\xC0\xAF", {0xFFFD}},                             // overlong '/'
      {"\xED\xA0\x80", {0xFFFD}},                         // a surrogate
      {"\x80x", {0xFFFD, U'x'}},                          // stray continuation
      {"\xE7x\xBA\xA2", {0xFFFD, U'x', 0xFFFD, 0xFFFD}},  // interrupted, then strays
  };
  for (const Case& c : cases) {
    std::vector<char32_t> got;
    // The loop has no step of its own. NextCodePoint must move pos forward even on malformed
    // bytes, or this would never end.
    for (size_t pos = 0; pos < c.text.size();)
      got.push_back(NextCodePoint(c.text, pos));
    EXPECT_EQ(got, c.expected) << "for " << ::testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace render
