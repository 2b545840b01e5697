// render::Image: an 8-bit RGBA picture in memory, top row first, with PNG reading and writing
// (stb) and the tolerant comparison that golden-image tests use. Pure CPU code, no GL.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/render/Color.h"

namespace render {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}

  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const std::uint8_t* At(int x, int y) const {
    return &rgba[(static_cast<size_t>(y) * width + x) * 4];
  }
};

// Writes a PNG; false (and an error in the log) when the file cannot be written.
bool WritePng(const Image& image, const std::filesystem::path& file);
// Reads a PNG (any channel count, converted to RGBA); nothing when it cannot be read.
std::optional<Image> ReadPng(const std::filesystem::path& file);
// Decodes PNG (or JPEG) bytes already in memory, e.g. a downloaded picture.
std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes);

struct ImageDiff {
  bool sameSize = false;
  int differingPixels = 0;  // pixels with a channel further apart than the tolerance
  int maxDelta = 0;         // largest channel difference seen
  double meanDelta = 0.0;   // mean absolute channel difference, 0..255
  Image diff;               // differing pixels in red over a faded copy of the expected picture
};

// Compares two pictures channel by channel; a pixel differs when one of its channels is more
// than `tolerance` apart.
ImageDiff CompareImages(const Image& expected, const Image& actual, int tolerance);

// Counts pixels whose RGB lies within `tolerance` (per channel) of `color`, inside the given
// area (the whole picture when the area is empty). Alpha is ignored.
int CountPixelsNear(const Image& image, const Color& color, int tolerance, int x = 0, int y = 0,
                    int w = 0, int h = 0);

// Counts pixels of the same hue as `color` (within hueTolerance degrees) and at least
// minSaturation saturated: a lit surface of that colour, whatever its shading. Same area rule.
int CountPixelsOfHue(const Image& image, const Color& color, float hueTolerance = 12.0f,
                     float minSaturation = 0.35f, int x = 0, int y = 0, int w = 0, int h = 0);

}  // namespace render
