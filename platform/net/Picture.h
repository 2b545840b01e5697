// net::Picture: a downloaded picture held as PNG bytes with its size. Pictures from outside
// are only PNG or JPEG, told apart by their signatures and decoded by libpng and
// libjpeg-turbo, with the size in the header checked before any pixel is decoded; the
// pixels are re-encoded as PNG, so what the game keeps and stores is always a well-formed
// PNG of bounded size, whatever the server sent.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace net {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> png;

  bool operator==(const Picture&) const = default;
};

// Larger sides are refused before decoding: a small file can claim a huge canvas.
inline constexpr int kMaxPictureSide = 4096;

// Decodes a PNG or a JPEG and re-encodes it as PNG. Anything else (GIF, BMP, PGM, ...), a
// truncated or damaged file and a size over the cap return nothing and, when given, fill
// *error with the reason.
std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes,
                                     std::string* error = nullptr);

// Encodes tightly packed RGBA pixels (width * height * 4 bytes) as PNG.
std::vector<std::uint8_t> EncodePng(std::span<const std::uint8_t> rgba, int width, int height);

}  // namespace net
