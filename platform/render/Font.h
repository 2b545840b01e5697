// render::Font: one font face read from a file through FreeType, rasterising single glyphs to
// 8-bit coverage at a pixel size (optionally as an outline of a given width). The face stays
// open for the font's life; fonts are not copyable.
//
// FindFontFile looks the game's font up in its assets folders, so the game never depends on a
// font installed on the system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace render {

// The subset font cut at build time into the build tree's assets (Fonts/).
inline constexpr std::string_view kGameFontFile = "wqy-microhei-subset.ttf";

struct FontMetrics {
  float ascent = 0.0f;      // baseline to the top of the line, pixels
  float descent = 0.0f;     // baseline to the bottom of the line, pixels (positive)
  float lineHeight = 0.0f;  // baseline to baseline
};

struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;  // from the pen position to the bitmap's left edge
  int top = 0;   // from the baseline up to the bitmap's top row
  float advance = 0.0f;
  bool missing = false;  // the face has no glyph for the code point (the box glyph is drawn)
  std::vector<std::uint8_t> coverage;  // width * height, top row first
};

class Font {
 public:
  // Throws std::runtime_error naming the file when it cannot be opened as a font.
  static std::unique_ptr<Font> Load(const std::filesystem::path& file, int faceIndex = 0);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& FamilyName() const { return family_; }
  const std::filesystem::path& File() const { return file_; }
  bool HasGlyph(char32_t codePoint) const;
  FontMetrics Metrics(int pixelSize);
  // bold thickens the outlines by a twentieth of the size (the face has no bold style).
  GlyphBitmap Rasterise(char32_t codePoint, int pixelSize, int outline = 0, bool bold = false);

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl, std::filesystem::path file);
  void SetSize(int pixelSize);

  std::unique_ptr<Impl> impl_;
  std::filesystem::path file_;
  std::string family_;
  int size_ = 0;
};

// The first root/Fonts/<file> that exists, in the order of the roots.
std::optional<std::filesystem::path> FindFontFile(std::span<const std::filesystem::path> roots,
                                                  std::string_view file = kGameFontFile);

}  // namespace render
