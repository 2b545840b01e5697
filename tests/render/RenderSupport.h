// Shared helpers of the renderer's tests: the game font from the build's assets, a headless
// GLES surface, and golden-image checks that write the actual picture and a diff on failure.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/Font.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Surface.h"

namespace render::testing {

inline std::filesystem::path BuildAssetsDir() {
  return std::filesystem::path(RG_BIN_DIR).parent_path() / "assets";
}

inline std::filesystem::path GameFontFile() {
  const std::filesystem::path roots[] = {BuildAssetsDir(), RG_ASSETS_DIR};
  auto found = FindFontFile(roots);
  return found ? *found : std::filesystem::path();
}

// The full face the subset is cut from: renderer tests draw characters the game's own texts
// may not use yet, and their pictures must not change when the subset grows.
inline constexpr const char* kFullFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

inline std::unique_ptr<GlyphAtlas> MakeAtlas(int pageSize = GlyphAtlas::kDefaultPageSize,
                                             bool fullFont = true) {
  auto atlas = std::make_unique<GlyphAtlas>(pageSize);
  atlas->AddFont(Font::Load(fullFont ? std::filesystem::path(kFullFontFile) : GameFontFile()));
  return atlas;
}

// One hidden surface and renderer for the whole test process, as large as the tallest phone
// the tests draw (886 x 1920); smaller frames use its lower left corner (viewport and read-back
// both start there). It is never torn down: Mesa keeps driver allocations it only frees at process
// exit, and a context that lives until then keeps them reachable instead of reported as leaks.
struct GpuTarget {
  std::unique_ptr<Surface> surface;
  std::unique_ptr<Renderer> renderer;

  static GpuTarget& Shared(int width, int height) {
    static GpuTarget* target = [] {
      auto* t = new GpuTarget();
      SurfaceOptions options;
      options.visible = false;
      options.vsync = false;
      options.width = 886;
      options.height = 1920;
      t->surface = Surface::Create(options);
      t->renderer = std::make_unique<Renderer>();
      return t;
    }();
    target->surface->MakeCurrent();
    EXPECT_LE(width, target->surface->DrawableWidth());
    EXPECT_LE(height, target->surface->DrawableHeight());
    return *target;
  }
};

// Compares against tests/fixtures/render/<name>.png. RG_UPDATE_GOLDENS=1 rewrites the golden
// instead. On a mismatch the actual picture and a diff land beside the test binary.
inline void ExpectMatchesGolden(const Image& actual, const std::string& name, int tolerance = 24,
                                double maxDifferingFraction = 0.004) {
  const std::filesystem::path golden =
      std::filesystem::path(RG_FIXTURES_DIR) / "render" / (name + ".png");
  if (const char* update = std::getenv("RG_UPDATE_GOLDENS"); update && std::string(update) == "1") {
    ASSERT_TRUE(WritePng(actual, golden));
    return;
  }
  const auto expected = ReadPng(golden);
  ASSERT_TRUE(expected) << "no golden image " << golden
                        << " (run with RG_UPDATE_GOLDENS=1 to make it)";
  const ImageDiff diff = CompareImages(*expected, actual, tolerance);
  const std::filesystem::path out = std::filesystem::path(RG_BIN_DIR) / "render-failures";
  const bool sizeOk = diff.sameSize;
  const double fraction =
      sizeOk ? diff.differingPixels / (static_cast<double>(actual.width) * actual.height) : 1.0;
  if (!sizeOk || fraction > maxDifferingFraction) {
    WritePng(actual, out / (name + "-actual.png"));
    if (sizeOk) WritePng(diff.diff, out / (name + "-diff.png"));
  }
  ASSERT_TRUE(sizeOk) << name << ": golden is " << expected->width << "x" << expected->height
                      << ", actual " << actual.width << "x" << actual.height;
  EXPECT_LE(fraction, maxDifferingFraction)
      << name << ": " << diff.differingPixels << " pixels differ (max delta " << diff.maxDelta
      << "); see " << (out / (name + "-diff.png"));
}

}  // namespace render::testing
