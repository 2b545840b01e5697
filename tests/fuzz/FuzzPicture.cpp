// Pictures from outside (the avatar download): what decodes is a well-formed PNG we decode
// again to the same picture.
#include <cstdlib>

#include "platform/net/Picture.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto picture = net::DecodePicture({data, size}, &error);
  if (!picture) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (picture->width <= 0 || picture->width > net::kMaxPictureSide || picture->height <= 0 ||
      picture->height > net::kMaxPictureSide)
    std::abort();
  if (net::DecodePicture(picture->png) != picture) std::abort();
  return 0;
}
