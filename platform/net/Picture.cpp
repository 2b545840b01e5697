/*
 * Turns downloaded bytes into PNG bytes by way of raw RGBA pixels. DecodePicture picks a decoder
 * by signature, the decoder checks the claimed size before it allocates pixels, and EncodePng
 * writes the result. Failure comes back as an empty optional, or as an empty vector from
 * EncodePng, and the reason goes to the caller's error string when there is one.
 */
#include "platform/net/Picture.h"

#include <png.h>
#include <stb_image_write.h>
#include <turbojpeg.h>

#include <algorithm>
#include <memory>

namespace net {
namespace {

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// The write callback handed to stb, with EncodePng's output vector as the context. It appends, so
// output delivered in several pieces still ends up in order.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// The wide parameters let libpng's unsigned sizes arrive without turning negative. Both sides must
// be in 1..4096, which also bounds the RGBA buffer at 4096 * 4096 * 4 bytes, or 64 MiB.
bool SizeAllowed(long long width, long long height, std::string* error) {
  if (width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide) return true;
  SetError(error,
           "picture size out of range: " + std::to_string(width) + "x" + std::to_string(height));
  return false;
}

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

std::optional<Pixels> DecodePng(std::span<const std::uint8_t> bytes, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // On failure libpng frees the image itself and leaves the reason in image.message.
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    SetError(error, std::string("PNG does not decode: ") + image.message);
    return std::nullopt;
  }
  if (!SizeAllowed(image.width, image.height, error)) {
    // After a successful begin the image holds libpng's read state, and finish_read is not reached
    // on this path, so it has to be freed here.
    png_image_free(&image);
    return std::nullopt;
  }
  // Asking for RGBA makes finish_read convert palette, grey and 16-bit files to four 8-bit
  // channels. PNG_IMAGE_SIZE depends on the format, so this has to come before the resize.
  image.format = PNG_FORMAT_RGBA;
  Pixels pixels{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  pixels.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, the layout EncodePng expects. No background
  // colour is needed because the output keeps its alpha.
  if (png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr) == 0) {
    SetError(error, std::string("PNG does not decode: ") + image.message);
    return std::nullopt;
  }
  return pixels;
}

std::optional<Pixels> DecodeJpeg(std::span<const std::uint8_t> bytes, std::string* error) {
  // The deleter closes the decoder on every return below; it is not called for a null handle.
  const std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
  if (!handle) {
    SetError(error, "JPEG decoder unavailable");
    return std::nullopt;
  }
  const unsigned long size = bytes.size();
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colourspace = 0;
  if (tjDecompressHeader3(handle.get(), bytes.data(), size, &width, &height, &subsampling,
                          &colourspace) != 0) {
    SetError(error, std::string("JPEG does not decode: ") + tjGetErrorStr2(handle.get()));
    return std::nullopt;
  }
  if (width <= 0 || height <= 0) {  // a file cut before its frame header
    SetError(error, "JPEG does not decode: no frame header");
    return std::nullopt;
  }
  if (!SizeAllowed(width, height, error)) return std::nullopt;
  Pixels pixels{width, height, {}};
  // Four bytes per pixel without row padding, which matches the pitch of 0 passed to
  // tjDecompress2. The casts make the product a size_t from the start.
  pixels.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  // A truncated file is only a warning to libjpeg (it greys the rest): refuse it, and bound
  // the scans of a progressive file, which could otherwise take minutes.
  if (tjDecompress2(handle.get(), bytes.data(), size, pixels.rgba.data(), width, 0, height,
                    TJPF_RGBA, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
    SetError(error, std::string("JPEG does not decode: ") + tjGetErrorStr2(handle.get()));
    return std::nullopt;
  }
  return pixels;
}

}  // namespace

std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.empty()) {
    SetError(error, "empty picture");
    return std::nullopt;
  }
  std::optional<Pixels> pixels;
  if (StartsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'})) {
    pixels = DecodePng(bytes, error);
  } else if (StartsWith(bytes, {0xff, 0xd8, 0xff})) {
    pixels = DecodeJpeg(bytes, error);
  } else {
    SetError(error, "not a picture: neither PNG nor JPEG");
    return std::nullopt;
  }
  // The decoder has already filled in the error.
  if (!pixels) return std::nullopt;
  Picture picture;
  picture.width = pixels->width;
  picture.height = pixels->height;
  // Only pixels and size reach the encoder, so metadata and trailing bytes of the source file are
  // not carried over.
  picture.png = EncodePng(pixels->rgba, pixels->width, pixels->height);
  if (picture.png.empty()) {
    SetError(error, "picture does not encode as PNG");
    return std::nullopt;
  }
  return picture;
}

// An empty result means failure: a side of zero or less, too few bytes, or an encoder error. A 2x3
// picture needs 2 * 3 * 4 = 24 bytes; bytes beyond that are ignored.
std::vector<std::uint8_t> EncodePng(std::span<const std::uint8_t> rgba, int width, int height) {
  std::vector<std::uint8_t> out;
  if (width <= 0 || height <= 0) return out;
  const std::size_t need = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (rgba.size() < need) return out;
  if (stbi_write_png_to_func(&AppendBytes, &out, width, height, 4, rgba.data(), width * 4) == 0)
    out.clear();
  return out;
}

}  // namespace net
