/*
 * Turns a string into glyph positions in a box. LayoutText runs in two passes: the first walks the
 * code points, appending glyphs with line-relative pen positions and closing lines at newlines or
 * overflow; the second, once line widths and total height are known, shifts each line into place.
 * Lines are index ranges into out.glyphs, so wrapping moves a range boundary and leaves the glyphs
 * in order. MeasureText runs the same code and keeps just the size.
 */
#include "platform/render/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

bool IsWide(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

struct Line {
  size_t first = 0;
  size_t end = 0;
  float width = 0.0f;
};

}  // namespace

void LayoutText(GlyphAtlas& atlas, const TextStyle& style, std::string_view text, float boxWidth,
                float boxHeight, TextLayout& out) {
  out.glyphs.clear();
  out.width = out.height = 0.0f;
  out.lines = 0;
  const int size =
      std::clamp(static_cast<int>(std::lround(style.size)), 1, GlyphAtlas::kMaxPixelSize);
  const FontMetrics& metrics = atlas.Metrics(style.font, size);
  const bool wrap = style.wrap && boxWidth > 0.0f;
  GlyphKey key{style.font, static_cast<std::uint16_t>(size), 0, 0, style.bold};

  thread_local std::vector<Line> lines;
  lines.clear();
  lines.push_back({});
  float pen = 0.0f;
  size_t lastBreak = 0;  // glyph index after the last space of the line, 0 for none
  // Closes the current line and opens an empty one at the same index, so lines join up without
  // gaps. The push can move the vector's storage, so a Line reference taken earlier must not be
  // used afterwards.
  auto finishLine = [&](size_t end, float width) {
    lines.back().end = end;
    lines.back().width = width;
    lines.push_back({end, end, 0.0f});
  };

  for (size_t pos = 0; pos < text.size();) {
    const char32_t cp = NextCodePoint(text, pos);
    if (cp == U'\r') continue;
    if (cp == U'\n') {
      finishLine(out.glyphs.size(), pen > 0.0f ? pen - style.letterSpacing : 0.0f);
      pen = 0.0f;
      lastBreak = 0;
      continue;
    }
    key.codePoint = cp;
    const float advance = atlas.Get(key).advance;
    Line& line = lines.back();
    const bool lineHasGlyphs = out.glyphs.size() > line.first;
    // A space never starts a wrap, and a line's first glyph stays even when it is wider than the
    // box, so wrapping always moves forward. The 0.01 absorbs float rounding in the summed
    // advances.
    if (wrap && lineHasGlyphs && cp != U' ' && pen + advance > boxWidth + 0.01f) {
      // Latin words move whole to the next line; CJK characters break anywhere.
      size_t breakAt = out.glyphs.size();
      if (!IsWide(cp) && lastBreak > line.first && !IsWide(out.glyphs.back().codePoint)) {
        breakAt = lastBreak;
      }
      float width = 0.0f;
      if (breakAt > line.first) {
        // The line ends at the last glyph kept, without trailing spaces.
        size_t last = breakAt;
        while (last > line.first && out.glyphs[last - 1].codePoint == U' ')
          --last;
        if (last > line.first) {
          key.codePoint = out.glyphs[last - 1].codePoint;
          width = out.glyphs[last - 1].penX + atlas.Get(key).advance;
        }
      }
      // With advances of 10, no letter spacing and a box of 40, the d of "ab cd" would end at 50:
      // the break goes to index 3, the closed line gets width 20, c moves from 30 to 0 and d lands
      // at 10.
      const float shift = breakAt < out.glyphs.size() ? out.glyphs[breakAt].penX : pen;
      finishLine(breakAt, width);
      for (size_t i = breakAt; i < out.glyphs.size(); ++i)
        out.glyphs[i].penX -= shift;
      pen -= shift;
      lastBreak = 0;
    }
    out.glyphs.push_back({cp, pen, 0.0f});
    pen += advance + style.letterSpacing;
    if (cp == U' ') lastBreak = out.glyphs.size();
  }
  lines.back().end = out.glyphs.size();
  lines.back().width = pen > 0.0f ? pen - style.letterSpacing : 0.0f;

  const float step = metrics.lineHeight + style.lineSpacing;
  // Empty text still has the one line pushed at the start, so it takes one line height.
  out.lines = static_cast<int>(lines.size());
  out.height = metrics.lineHeight * static_cast<float>(out.lines) +
               style.lineSpacing * static_cast<float>(out.lines - 1);
  for (const Line& line : lines)
    out.width = std::max(out.width, line.width);

  float top = 0.0f;
  if (boxHeight > 0.0f) {
    if (style.valign == VAlign::Middle) top = (boxHeight - out.height) * 0.5f;
    if (style.valign == VAlign::Bottom) top = boxHeight - out.height;
  }
  for (size_t l = 0; l < lines.size(); ++l) {
    float left = 0.0f;
    if (boxWidth > 0.0f) {
      // A line wider than the box gets a negative offset and sticks out equally on both sides.
      if (style.align == HAlign::Center) left = (boxWidth - lines[l].width) * 0.5f;
      if (style.align == HAlign::Right) left = boxWidth - lines[l].width;
    }
    // Whole pixels keep glyph bitmaps unfiltered, hence sharp.
    left = std::round(left);
    const float baseline = std::round(top + metrics.ascent + step * static_cast<float>(l));
    for (size_t i = lines[l].first; i < lines[l].end; ++i) {
      out.glyphs[i].penX = std::round(out.glyphs[i].penX + left);
      out.glyphs[i].baseline = baseline;
    }
  }
}

TextSize MeasureText(GlyphAtlas& atlas, const TextStyle& style, std::string_view text,
                     float maxWidth) {
  thread_local TextLayout layout;
  TextStyle s = style;
  s.align = HAlign::Left;
  s.valign = VAlign::Top;
  LayoutText(atlas, s, text, s.wrap ? maxWidth : 0.0f, 0.0f, layout);
  return {layout.width, layout.height};
}

}  // namespace render
