#include "platform/net/Picture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <climits>
#include <memory>

namespace net {
namespace {

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::optional<Picture> DecodePicture(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.empty()) {
    SetError(error, "empty picture");
    return std::nullopt;
  }
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    SetError(error, "picture too large");
    return std::nullopt;
  }
  const int length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) {
    SetError(error, std::string("not a picture: ") + stbi_failure_reason());
    return std::nullopt;
  }
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    SetError(error,
             "picture size out of range: " + std::to_string(width) + "x" + std::to_string(height));
    return std::nullopt;
  }
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4), stbi_image_free);
  if (!pixels) {
    SetError(error, std::string("picture does not decode: ") + stbi_failure_reason());
    return std::nullopt;
  }
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.png = EncodePng({pixels.get(), size}, width, height);
  if (picture.png.empty()) {
    SetError(error, "picture does not encode as PNG");
    return std::nullopt;
  }
  return picture;
}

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
