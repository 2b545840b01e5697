/*
 * Wraps a FreeType face and turns code points into 8-bit coverage bitmaps plus the metrics to
 * place them. Load opens the library, face and stroker in that order into an Impl, whose
 * destructor releases whatever was opened if a later step throws. Metrics and Rasterise share that
 * one face and its current size, so both go through SetSize first. Rasterise then works on the
 * face's single glyph slot, which the next load overwrites, and copies the pixels out before
 * returning.
 */
#include "platform/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace render {

struct Font::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_Stroker stroker = nullptr;

  // The stroker and face go before the library, because FT_Done_FreeType also destroys the faces
  // it still owns and would leave `face` dangling.
  ~Impl() {
    if (stroker) FT_Stroker_Done(stroker);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {

// 26.6 fixed point holds 64 units to a pixel, so 96 becomes 1.5.
float From26_6(FT_Pos v) {
  return static_cast<float>(v) / 64.0f;
}

void CopyBitmap(const FT_Bitmap& bitmap, GlyphBitmap& out) {
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
  for (int y = 0; y < out.height; ++y) {
    // Source rows start `pitch` bytes apart, which can be more than the width, while `coverage` is
    // packed, so rows are copied one by one.
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    std::copy_n(row, out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
  }
}

}  // namespace

Font::Font(std::unique_ptr<Impl> impl, std::filesystem::path file)
    : impl_(std::move(impl)), file_(std::move(file)) {
  family_ = impl_->face->family_name ? impl_->face->family_name : "";
}

Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::filesystem::path& file, int faceIndex) {
  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->library) != 0) {
    throw std::runtime_error("render: FreeType cannot start");
  }
  if (FT_New_Face(impl->library, file.string().c_str(), faceIndex, &impl->face) != 0) {
    throw std::runtime_error("render: cannot open the font " + file.string());
  }
  if (!FT_IS_SCALABLE(impl->face)) {
    throw std::runtime_error("render: the font " + file.string() + " is not scalable");
  }
  FT_Stroker_New(impl->library, &impl->stroker);
  return std::unique_ptr<Font>(new Font(std::move(impl), file));
}

bool Font::HasGlyph(char32_t codePoint) const {
  return FT_Get_Char_Index(impl_->face, codePoint) != 0;
}

void Font::SetSize(int pixelSize) {
  if (pixelSize == size_) return;
  FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(std::max(pixelSize, 1)));
  size_ = pixelSize;
}

FontMetrics Font::Metrics(int pixelSize) {
  SetSize(pixelSize);
  const FT_Size_Metrics& m = impl_->face->size->metrics;
  FontMetrics out;
  out.ascent = From26_6(m.ascender);
  // FreeType's descender is negative below the baseline, hence the sign flip. Ascender 1216,
  // descender -320 and height 1472 give 19, 5 and a line height of max(23, 24) = 24.
  out.descent = -From26_6(m.descender);
  out.lineHeight = std::max(From26_6(m.height), out.ascent + out.descent);
  return out;
}

GlyphBitmap Font::Rasterise(char32_t codePoint, int pixelSize, int outline, bool bold) {
  SetSize(pixelSize);
  GlyphBitmap out;
  const FT_UInt index = FT_Get_Char_Index(impl_->face, codePoint);
  out.missing = index == 0;
  // Light hinting keeps CJK strokes crisp at small sizes without distorting shapes.
  if (FT_Load_Glyph(impl_->face, index, FT_LOAD_TARGET_LIGHT) != 0) {
    out.missing = true;
    return out;
  }
  FT_GlyphSlot slot = impl_->face->glyph;
  if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // A 26.6 value of at least one pixel: size 40 gives 128 (2 pixels), size 12 gives 38, raised
    // to 64. The advance grows by the same amount, or bold letters would crowd together.
    const FT_Pos strength = std::max<FT_Pos>(64, pixelSize * 64 / 20);
    FT_Outline_Embolden(&slot->outline, strength);
    slot->advance.x += strength;
  }
  out.advance = From26_6(slot->advance.x);
  if (outline <= 0) {
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
    CopyBitmap(slot->bitmap, out);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    return out;
  }
  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(slot, &glyph) != 0) return out;
  // The stroker's radius is in 26.6 units too, so an outline of 2 is passed as 128. The advance
  // was taken before this and stays that of the plain glyph.
  FT_Stroker_Set(impl_->stroker, static_cast<FT_Fixed>(outline) * 64, FT_STROKER_LINECAP_ROUND,
                 FT_STROKER_LINEJOIN_ROUND, 0);
  // The border on both sides gives a filled, widened glyph: drawn under the fill it reads as
  // an outline of `outline` pixels.
  if (FT_Glyph_StrokeBorder(&glyph, impl_->stroker, 0, 1) == 0 &&
      FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    CopyBitmap(bitmapGlyph->bitmap, out);
    out.left = bitmapGlyph->left;
    out.top = bitmapGlyph->top;
  }
  // Both conversions replace `glyph` when they succeed (their destroy argument is 1), so this
  // frees whichever form it holds by now, also after a failure.
  FT_Done_Glyph(glyph);
  return out;
}

std::optional<std::filesystem::path> FindFontFile(std::span<const std::filesystem::path> roots,
                                                  std::string_view file) {
  for (const auto& root : roots) {
    std::error_code ec;
    auto candidate = root / "Fonts" / std::filesystem::path(file);
    // The error_code overload makes an unreadable root count as "not here" instead of throwing,
    // and the search goes on.
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

}  // namespace render
