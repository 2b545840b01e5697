/*
 * Decodes UTF-8 and caches rasterised glyphs, packed into square coverage pages. Get is the
 * centre: it looks a key up, and on a miss has the font rasterise it, asks Place for room, copies
 * the pixels in and widens the page's dirty rows. Prewarm is just Get run over the texts ahead of
 * time. Only the last page takes new glyphs, and nothing is evicted, so references returned by Get
 * and Metrics stay valid as the maps grow.
 */
#include "platform/render/GlyphAtlas.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "platform/base/Log.h"

namespace render {

namespace {
// Blank pixels kept to the right of and below each glyph, so that sampling at its edge does not
// pick up a neighbour.
constexpr int kPadding = 1;
}

// `pos` must be below text.size(). Each call moves it by at least one byte, so loops over
// malformed text still end. The bytes E4 B8 AD start with cp = 4, then give 0x138 and finally
// 0x4E2D.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07u;
  } else {
    ++pos;
    return U'\uFFFD';
  }
  if (pos + extra >= text.size()) {
    ++pos;
    return U'\uFFFD';
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char c = byte(pos + i);
    if ((c & 0xC0) != 0x80) {
      // Stops at the offending byte rather than past it, so it is decoded next: in E4 41 42 the
      // "A" survives after one U+FFFD.
      pos += i;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (c & 0x3Fu);
  }
  pos += extra + 1;
  // Overlong forms, surrogates and values past Unicode are not characters.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // C0 80, for example, decodes to 0, below the two-byte minimum of 0x80. The whole sequence has
  // been consumed by now.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return U'\uFFFD';
  return cp;
}

GlyphAtlas::GlyphAtlas(int pageSize) : pageSize_(pageSize) {
  assert(pageSize >= 64 && "a glyph page must hold at least one large glyph");
}

FontId GlyphAtlas::AddFont(std::unique_ptr<Font> font) {
  assert(font && "AddFont needs a loaded font");
  fonts_.push_back(std::move(font));
  return static_cast<FontId>(fonts_.size() - 1);
}

Font& GlyphAtlas::GetFont(FontId id) {
  assert(id < fonts_.size() && "unknown font id");
  return *fonts_[id];
}

const FontMetrics& GlyphAtlas::Metrics(FontId font, int pixelSize) {
  // Clamping before the key is built lets 300 and 256 share one entry.
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  const std::uint64_t key = (std::uint64_t{font} << 32) | static_cast<std::uint32_t>(pixelSize);
  auto it = metrics_.find(key);
  if (it != metrics_.end()) return it->second;
  return metrics_.emplace(key, GetFont(font).Metrics(pixelSize)).first->second;
}

bool GlyphAtlas::Place(int w, int h, int& page, int& x, int& y) {
  if (w > pageSize_ || h > pageSize_) return false;
  if (pages_.empty()) {
    pages_.push_back({std::vector<std::uint8_t>(static_cast<size_t>(pageSize_) * pageSize_, 0)});
  }
  // Best fitting shelf: the lowest one tall enough, wasting the least height.
  Shelf* best = nullptr;
  for (auto& shelf : shelves_) {
    if (shelf.height >= h && shelf.x + w <= pageSize_ && (!best || shelf.height < best->height)) {
      best = &shelf;
    }
  }
  // A shelf much taller than the glyph wastes space; open a new one if there is room.
  if ((!best || best->height > h + h / 2) && pageBottom_ + h <= pageSize_) {
    shelves_.push_back({pageBottom_, h, 0});
    pageBottom_ += h;
    best = &shelves_.back();
  }
  // A new page abandons the free space of the old one. The size check at the top guarantees that
  // the glyph fits its first shelf.
  if (!best) {
    pages_.push_back({std::vector<std::uint8_t>(static_cast<size_t>(pageSize_) * pageSize_, 0)});
    shelves_.clear();
    shelves_.push_back({0, h, 0});
    pageBottom_ = h;
    best = &shelves_.back();
  }
  page = static_cast<int>(pages_.size()) - 1;
  x = best->x;
  y = best->y;
  best->x += w;
  return true;
}

const AtlasGlyph& GlyphAtlas::Get(GlyphKey key) {
  key.size = static_cast<std::uint16_t>(std::clamp<int>(key.size, 1, kMaxPixelSize));
  // The packed fields do not overlap, so the hash identifies the key exactly and no further
  // comparison is needed.
  const std::uint64_t hash = key.Hash();
  auto it = glyphs_.find(hash);
  if (it != glyphs_.end()) return it->second;

  GlyphBitmap bitmap = GetFont(key.font).Rasterise(key.codePoint, key.size, key.outline, key.bold);
  if (bitmap.missing && reportedMissing_.insert(key.codePoint).second) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(key.codePoint));
    platform::Log::Warning(std::string("render: the font has no glyph for U+") + hex +
                           "; drawing a box");
  }
  AtlasGlyph glyph;
  glyph.advance = bitmap.advance;
  glyph.left = bitmap.left;
  glyph.top = bitmap.top;
  glyph.width = bitmap.width;
  glyph.height = bitmap.height;
  int page = 0, x = 0, y = 0;
  // An empty bitmap, or one too large for a page, keeps page -1 but is still cached with its
  // advance, so it is not rasterised again.
  if (bitmap.width > 0 && bitmap.height > 0 &&
      Place(bitmap.width + kPadding, bitmap.height + kPadding, page, x, y)) {
    glyph.page = page;
    glyph.x = x;
    glyph.y = y;
    // Taken only after Place, which may add a page and move the others in memory.
    AtlasPage& p = pages_[page];
    for (int row = 0; row < bitmap.height; ++row) {
      std::copy_n(bitmap.coverage.begin() + static_cast<std::ptrdiff_t>(row) * bitmap.width,
                  bitmap.width,
                  p.pixels.begin() + static_cast<std::ptrdiff_t>(y + row) * pageSize_ + x);
    }
    // Equal bounds mean no dirty rows. Otherwise the range grows to cover both: rows 0 to 20 and
    // then 21 to 31 become 0 to 31.
    if (p.dirtyTop == p.dirtyBottom) {
      p.dirtyTop = y;
      p.dirtyBottom = y + bitmap.height;
    } else {
      p.dirtyTop = std::min(p.dirtyTop, y);
      p.dirtyBottom = std::max(p.dirtyBottom, y + bitmap.height);
    }
    ++p.version;
  }
  return glyphs_.emplace(hash, glyph).first->second;
}

void GlyphAtlas::MarkClean(int index) {
  // The version is left alone, since it counts changes and not uploads.
  pages_[index].dirtyTop = pages_[index].dirtyBottom = 0;
}

int GlyphAtlas::Prewarm(FontId font, int pixelSize, std::string_view text, int outline, bool bold) {
  const size_t before = glyphs_.size();
  // Clamped before narrowing: a size of 70000 would otherwise wrap to 4464, and an outline of 300
  // to 44.
  GlyphKey key{font, static_cast<std::uint16_t>(std::clamp(pixelSize, 1, kMaxPixelSize)),
               static_cast<std::uint8_t>(std::clamp(outline, 0, 255)), 0, bold};
  for (size_t pos = 0; pos < text.size();) {
    key.codePoint = NextCodePoint(text, pos);
    Get(key);
  }
  return static_cast<int>(glyphs_.size() - before);
}

int GlyphAtlas::Prewarm(FontId font, int pixelSize, std::span<const std::string> texts, int outline,
                        bool bold) {
  int added = 0;
  for (const auto& text : texts)
    added += Prewarm(font, pixelSize, text, outline, bold);
  return added;
}

}  // namespace render
