/*
 * Moves 8-bit RGBA pictures between memory and image files through stb, and measures them against
 * another picture or a wanted colour. Both readers ask stb for four channels, so a decoded picture
 * has the four-byte pixels that the comparing and counting loops index. The two counting functions
 * share one area rule: a width or height of zero or less selects the whole picture, and other
 * areas are clamped to its edges.
 */
#include "platform/render/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/base/Log.h"

namespace render {

bool WritePng(const Image& image, const std::filesystem::path& file) {
  if (image.Empty()) {
    platform::Log::Error("render: refusing to write an empty picture to " + file.string());
    return false;
  }
  std::error_code ec;
  // The error_code overload reports a filesystem error instead of throwing; a folder that could
  // not be made then shows up as a failed write below.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const int ok = stbi_write_png(file.string().c_str(), image.width, image.height, 4,
                                image.rgba.data(), image.width * 4);
  if (!ok) platform::Log::Error("render: cannot write the picture " + file.string());
  return ok != 0;
}

std::optional<Image> ReadPng(const std::filesystem::path& file) {
  int w = 0, h = 0, n = 0;
  // The deleter hands stb's buffer back on each way out. n receives the file's own channel count,
  // which is not needed because the 4 forces RGBA.
  std::unique_ptr<stbi_uc, void (*)(void*)> data(stbi_load(file.string().c_str(), &w, &h, &n, 4),
                                                 stbi_image_free);
  if (!data) return std::nullopt;
  Image image(w, h);
  std::copy_n(data.get(), image.rgba.size(), image.rgba.begin());
  return image;
}

std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes) {
  // stb takes the length as an int, so a larger span could not be passed on whole.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
  int w = 0, h = 0, n = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> data(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4),
      stbi_image_free);
  if (!data) return std::nullopt;
  Image image(w, h);
  std::copy_n(data.get(), image.rgba.size(), image.rgba.begin());
  return image;
}

ImageDiff CompareImages(const Image& expected, const Image& actual, int tolerance) {
  ImageDiff result;
  result.sameSize = expected.width == actual.width && expected.height == actual.height;
  // The counts are still zero and diff is empty here, so a caller has to look at sameSize before
  // taking zeros for a match.
  if (!result.sameSize) return result;
  result.diff = Image(expected.width, expected.height);
  double total = 0.0;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const std::uint8_t* e = expected.At(x, y);
      const std::uint8_t* a = actual.At(x, y);
      int worst = 0;
      for (int c = 0; c < 4; ++c) {
        const int d = std::abs(int{e[c]} - int{a[c]});
        worst = std::max(worst, d);
        total += d;
      }
      result.maxDelta = std::max(result.maxDelta, worst);
      std::uint8_t* o = result.diff.At(x, y);
      // The test is strict: with a tolerance of 2, channels 2 apart still match and 3 apart
      // differ.
      if (worst > tolerance) {
        ++result.differingPixels;
        o[0] = 255;
        o[1] = 0;
        o[2] = 0;
      } else {
        // The weights add up to 256, so a shift by 8 would give full brightness and the shift by
        // 10 gives a quarter of it. White yields 255 * 256 >> 10 = 63 and ends at 223, black ends
        // at 160, so the byte cannot overflow.
        const auto grey =
            static_cast<std::uint8_t>((int{e[0]} * 77 + int{e[1]} * 150 + int{e[2]} * 29) >> 10);
        o[0] = o[1] = o[2] = static_cast<std::uint8_t>(grey + 160);
      }
      o[3] = 255;
    }
  }
  result.meanDelta = total / (static_cast<double>(expected.width) * expected.height * 4.0);
  return result;
}

int CountPixelsNear(const Image& image, const Color& color, int tolerance, int x, int y, int w,
                    int h) {
  if (w <= 0 || h <= 0) {
    x = 0;
    y = 0;
    w = image.width;
    h = image.height;
  }
  // Both ends are clamped, so an area partly outside counts its visible part: x = -5 with w = 10
  // covers columns 0 to 4.
  const int x0 = std::clamp(x, 0, image.width), x1 = std::clamp(x + w, 0, image.width);
  const int y0 = std::clamp(y, 0, image.height), y1 = std::clamp(y + h, 0, image.height);
  const int want[3] = {static_cast<int>(std::lround(color.r * 255.0f)),
                       static_cast<int>(std::lround(color.g * 255.0f)),
                       static_cast<int>(std::lround(color.b * 255.0f))};
  int count = 0;
  for (int py = y0; py < y1; ++py) {
    for (int px = x0; px < x1; ++px) {
      const std::uint8_t* p = image.At(px, py);
      if (std::abs(p[0] - want[0]) <= tolerance && std::abs(p[1] - want[1]) <= tolerance &&
          std::abs(p[2] - want[2]) <= tolerance) {
        ++count;
      }
    }
  }
  return count;
}

namespace {

// Hue in degrees and HSV saturation of an RGB colour in 0..1.
void HueSaturation(float r, float g, float b, float& hue, float& saturation) {
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const float delta = mx - mn;
  saturation = mx > 0.0f ? delta / mx : 0.0f;
  if (delta <= 0.0f) {
    hue = 0.0f;
    return;
  }
  if (mx == r) {
    // fmod keeps the sign, so reds that lean to blue come out negative and are wrapped at the end:
    // (1, 0, 0.5) gives -30, then 330.
    hue = 60.0f * std::fmod((g - b) / delta, 6.0f);
  } else if (mx == g) {
    hue = 60.0f * ((b - r) / delta + 2.0f);
  } else {
    hue = 60.0f * ((r - g) / delta + 4.0f);
  }
  if (hue < 0.0f) hue += 360.0f;
}

}  // namespace

int CountPixelsOfHue(const Image& image, const Color& color, float hueTolerance,
                     float minSaturation, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) {
    x = 0;
    y = 0;
    w = image.width;
    h = image.height;
  }
  float wantHue = 0.0f, wantSat = 0.0f;
  // Just the target's hue is compared later. A grey target gets hue 0, the same as pure red.
  HueSaturation(color.r, color.g, color.b, wantHue, wantSat);
  const int x0 = std::clamp(x, 0, image.width), x1 = std::clamp(x + w, 0, image.width);
  const int y0 = std::clamp(y, 0, image.height), y1 = std::clamp(y + h, 0, image.height);
  int count = 0;
  for (int py = y0; py < y1; ++py) {
    for (int px = x0; px < x1; ++px) {
      const std::uint8_t* p = image.At(px, py);
      float hue = 0.0f, sat = 0.0f;
      HueSaturation(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, hue, sat);
      // Too dark a pixel has no reliable hue.
      if (sat < minSaturation || std::max({p[0], p[1], p[2]}) < 40) continue;
      float d = std::abs(hue - wantHue);
      // Hue is a circle, so the shorter way round counts: 350 and 10 are 340 apart one way and 20
      // the other.
      d = std::min(d, 360.0f - d);
      if (d <= hueTolerance) ++count;
    }
  }
  return count;
}

}  // namespace render
