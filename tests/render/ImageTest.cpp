// Pictures in memory: PNG round trip, tolerant comparison with its diff picture, colour counts.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/Log.h"
#include "platform/render/Image.h"

namespace render {
namespace {

// Red follows x and green follows y in steps of 16, so swapped axes or a shifted row would show.
// Colours are unique up to 16 x 16; from 16 on the byte wraps.
Image Checker(int w, int h) {
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = image.At(x, y);
      p[0] = static_cast<std::uint8_t>(x * 16);
      p[1] = static_cast<std::uint8_t>(y * 16);
      p[2] = ((x + y) & 1) ? 255 : 0;
      p[3] = 255;
    }
  }
  return image;
}

TEST(ImageTest, PngRoundTripsExactly) {
  // Nothing here creates the per-process folder, so WritePng has to make it.
  const auto file = std::filesystem::temp_directory_path() /
                    ("render-image-test-" + std::to_string(::getpid())) / "c.png";
  const Image image = Checker(13, 7);
  ASSERT_TRUE(WritePng(image, file));
  const auto back = ReadPng(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 13);
  EXPECT_EQ(back->height, 7);
  EXPECT_EQ(back->rgba, image.rgba);
  std::filesystem::remove_all(file.parent_path());
}

TEST(ImageTest, UnreadableAndUnwritableFilesFailCleanly) {
  EXPECT_FALSE(ReadPng("/nonexistent/x.png"));
  // The capture starts after the failed read, so the two errors counted below come from the two
  // writes alone.
  platform::LogCapture log;
  EXPECT_FALSE(WritePng(Image(), "/tmp/empty.png"));
  EXPECT_FALSE(WritePng(Checker(2, 2), "/proc/not-here/x.png"));
  EXPECT_EQ(log.Count(platform::LogLevel::Error), 2);
}

TEST(ImageTest, ComparisonCountsPixelsBeyondTheTolerance) {
  const Image a = Checker(16, 16);
  Image b = a;
  // Red goes from 48 to 58 here and green from 96 to 136 below; neither wraps past 255, so the
  // largest delta is exactly 40.
  b.At(3, 4)[0] = static_cast<std::uint8_t>(b.At(3, 4)[0] + 10);  // within 12
  b.At(5, 6)[1] = static_cast<std::uint8_t>(b.At(5, 6)[1] + 40);  // beyond
  const ImageDiff diff = CompareImages(a, b, 12);
  EXPECT_TRUE(diff.sameSize);
  EXPECT_EQ(diff.differingPixels, 1);
  EXPECT_EQ(diff.maxDelta, 40);
  EXPECT_EQ(diff.diff.At(5, 6)[0], 255);
  EXPECT_EQ(diff.diff.At(5, 6)[1], 0);
  EXPECT_NE(diff.diff.At(3, 4)[1], 0) << "a pixel within tolerance is not marked";
  EXPECT_FALSE(CompareImages(a, Checker(16, 15), 12).sameSize);
}

TEST(ImageTest, HueCountsIgnoreShadingButNotColour) {
  Image image(4, 1);
  // The second pixel is the first at about half brightness, both near hue 29 degrees. The grey one
  // has no hue and must not count.
  const std::uint8_t px[4][3] = {{255, 140, 30}, {128, 70, 15}, {30, 200, 230}, {90, 90, 90}};
  for (int x = 0; x < 4; ++x) {
    for (int c = 0; c < 3; ++c)
      image.At(x, 0)[c] = px[x][c];
    image.At(x, 0)[3] = 255;
  }
  EXPECT_EQ(CountPixelsOfHue(image, Color::Hex(0xFF8C1E)), 2) << "lit and shaded orange";
  EXPECT_EQ(CountPixelsOfHue(image, Color::Hex(0x1EC8E6)), 1);
  EXPECT_EQ(CountPixelsNear(image, Color::Hex(0x5A5A5A), 2), 1);
  // The area covers x = 0 to 2 and stops short of the grey pixel at x = 3.
  EXPECT_EQ(CountPixelsNear(image, Color::Hex(0x5A5A5A), 2, 0, 0, 3, 1), 0) << "outside area";
}

}  // namespace
}  // namespace render
