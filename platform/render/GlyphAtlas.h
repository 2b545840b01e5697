// render::GlyphAtlas: the glyph cache behind all text. Glyphs are rasterised once per font,
// pixel size, outline width and code point into single-channel pages (shelf-packed, 1 px of
// padding) and kept for the atlas's life. Pages are plain memory; the renderer uploads the
// rows that changed since it last looked (each page counts its changes), so the atlas itself
// needs no GL and is testable anywhere.
//
// Prewarm rasterises every glyph of a list of strings up front (at load), so the first frame
// that shows a text does not stall on rasterisation. A code point the font lacks is drawn as
// the font's box glyph and logged once.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/Font.h"

namespace render {

using FontId = std::uint16_t;

struct GlyphKey {
  FontId font = 0;
  std::uint16_t size = 0;  // pixels
  std::uint8_t outline = 0;
  char32_t codePoint = 0;
  bool bold = false;  // emboldened outlines, for fonts without a bold face

  std::uint64_t Hash() const {
    return (std::uint64_t{font} << 48) | (std::uint64_t{size} << 32) |
           (std::uint64_t{outline} << 24) | (std::uint64_t{bold} << 23) |
           std::uint64_t{codePoint & 0x1FFFFF};
  }
};

struct AtlasGlyph {
  int page = -1;                            // -1: nothing to draw (a space)
  int x = 0, y = 0, width = 0, height = 0;  // in the page, pixels
  int left = 0, top = 0;                    // bitmap offset from the pen position and baseline
  float advance = 0.0f;
};

struct AtlasPage {
  std::vector<std::uint8_t> pixels;  // size * size coverage values
  std::uint64_t version = 0;         // bumped on every change
  int dirtyTop = 0;                  // rows [dirtyTop, dirtyBottom) changed since MarkClean
  int dirtyBottom = 0;
};

class GlyphAtlas {
 public:
  static constexpr int kDefaultPageSize = 1024;
  static constexpr int kMaxPixelSize = 256;

  explicit GlyphAtlas(int pageSize = kDefaultPageSize);
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  FontId AddFont(std::unique_ptr<Font> font);
  Font& GetFont(FontId id);
  int FontCount() const { return static_cast<int>(fonts_.size()); }

  // The glyph, rasterised on first use. Sizes are clamped to 1..kMaxPixelSize.
  const AtlasGlyph& Get(GlyphKey key);
  const FontMetrics& Metrics(FontId font, int pixelSize);

  // Rasterises every glyph of the texts at the size; returns how many were new.
  int Prewarm(FontId font, int pixelSize, std::span<const std::string> texts, int outline = 0,
              bool bold = false);
  int Prewarm(FontId font, int pixelSize, std::string_view text, int outline = 0,
              bool bold = false);

  int PageSize() const { return pageSize_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  const AtlasPage& Page(int index) const { return pages_[index]; }
  void MarkClean(int index);
  size_t GlyphCount() const { return glyphs_.size(); }

 private:
  struct Shelf {
    int y = 0, height = 0, x = 0;
  };
  bool Place(int w, int h, int& page, int& x, int& y);

  int pageSize_;
  std::vector<std::unique_ptr<Font>> fonts_;
  std::unordered_map<std::uint64_t, AtlasGlyph> glyphs_;
  std::unordered_map<std::uint64_t, FontMetrics> metrics_;
  std::unordered_set<std::uint32_t> reportedMissing_;
  std::vector<AtlasPage> pages_;
  std::vector<Shelf> shelves_;  // of the last page only: earlier pages are full
  int pageBottom_ = 0;          // first free row below the shelves of the last page
};

// Decodes one code point from UTF-8 at `pos`, advancing it; malformed bytes give U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& pos);

}  // namespace render
