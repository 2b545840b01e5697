// render::LayoutText: places the characters of a UTF-8 text in a box: lines broken at '\n'
// and, when wrapping, before the character that would overflow (at the last space for Latin
// words, anywhere between CJK characters), then aligned horizontally per line and vertically
// as a block. Metrics come from the glyph atlas, so laying out also warms it.
#pragma once

#include <string_view>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/GlyphAtlas.h"

namespace render {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
  FontId font = 0;
  float size = 24.0f;  // pixels; glyphs are rasterised at the nearest whole size
  Color color;
  int outline = 0;  // outline width in pixels, 0 for none
  Color outlineColor = Color::Hex(0x000000);
  float lineSpacing = 0.0f;  // extra pixels between lines
  float letterSpacing = 0.0f;
  HAlign align = HAlign::Left;
  VAlign valign = VAlign::Top;
  bool wrap = false;
  bool bold = false;
};

struct PlacedGlyph {
  char32_t codePoint = 0;
  float penX = 0.0f;      // from the box's left edge
  float baseline = 0.0f;  // from the box's top edge
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  float width = 0.0f;  // of the widest line
  float height = 0.0f;
  int lines = 0;
};

// Lays `text` out in a box of boxWidth x boxHeight pixels (0 for no box: no wrapping and no
// alignment offset). Reuses out's storage.
void LayoutText(GlyphAtlas& atlas, const TextStyle& style, std::string_view text, float boxWidth,
                float boxHeight, TextLayout& out);

struct TextSize {
  float width = 0.0f;
  float height = 0.0f;
};
// The size the text takes; with maxWidth > 0 and style.wrap, lines wrap at that width.
TextSize MeasureText(GlyphAtlas& atlas, const TextStyle& style, std::string_view text,
                     float maxWidth = 0.0f);

}  // namespace render
