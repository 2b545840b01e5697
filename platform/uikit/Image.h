// uikit::Image: shows one picture item of a package at the object's size, tinted by colour.
#pragma once

#include <memory>

#include "platform/uikit/Object.h"
#include "platform/uikit/Picture.h"

namespace uikit {

class Image : public Object {
 public:
  Image() : Object(ObjectKind::Image) {}

  // Shared with the package, so unloading the package never leaves the image dangling.
  const Picture* GetPicture() const { return picture_.get(); }
  void SetPicture(std::shared_ptr<const Picture> picture) { picture_ = std::move(picture); }
  Color GetColor() const { return color_; }
  void SetColor(Color color) { color_ = color; }

 private:
  std::shared_ptr<const Picture> picture_;
  Color color_;
};

}  // namespace uikit
