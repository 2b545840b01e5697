// The renderer in a real X11 window (under Xvfb), beside the offscreen driver of the other
// tests: the probe draws, reads the back buffer before presenting and writes a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/render/Image.h"
#include "tests/render/RenderSupport.h"

namespace render {
namespace {

TEST(WindowTest, AWindowUnderXvfbDrawsAndScreenshots) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xvfb-run is not installed";
  }
  const auto dir = std::filesystem::path(RG_BIN_DIR) / "render-tests";
  std::filesystem::create_directories(dir);
  const auto png = dir / "window.png";
  std::filesystem::remove(png);
  // Mesa and D-Bus leave allocations behind when a real window's context is torn down; those
  // are not ours, so a sanitised probe does not report leaks.
  const std::string cmd =
      "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 640x480x24' '" +
      std::string(RG_BIN_DIR) + "/render_window_probe' '" + testing::kFullFontFile + "' '" +
      png.string() + "' > '" + (dir / "window.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const auto shot = ReadPng(png);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 300);
  EXPECT_EQ(shot->height, 400);
  EXPECT_GT(CountPixelsOfHue(*shot, Color::Hex(0x8C6A4A), 10.0f, 0.3f), 10000) << "board";
  EXPECT_GT(CountPixelsOfHue(*shot, Color::Hex(0xFF8A1E), 8.0f, 0.5f), 300) << "rope";
  EXPECT_GT(CountPixelsNear(*shot, Color::Hex(0xFFFFFF), 40, 0, 0, 300, 60), 100) << "text";
}

}  // namespace
}  // namespace render
