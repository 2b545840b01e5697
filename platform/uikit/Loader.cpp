/*
 * Holds a picture found by URL and one handed in from outside, and works out where the shown one
 * is drawn. ContentRect prefers the external picture while one is set.
 */
#include "platform/uikit/Loader.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/uikit/Package.h"

namespace uikit {

void Loader::SetUrl(std::string url) {
  url_ = std::move(url);
  // Both pictures are dropped before the lookup, so a failed one does not leave the former picture
  // showing.
  external_.reset();
  picture_.reset();
  if (url_.empty()) return;
  picture_ = Packages::GetPicture(url_);
  if (!picture_) platform::Log::Warning("uikit: loader " + Name() + " has no picture " + url_);
}

void Loader::SetExternal(std::shared_ptr<const ExternalPicture> picture) {
  // picture_ is kept, so passing null brings the URL's picture back.
  external_ = std::move(picture);
}

Rect Loader::ContentRect() const {
  float cw = 0, ch = 0;
  if (external_) {
    cw = static_cast<float>(external_->width);
    ch = static_cast<float>(external_->height);
  } else if (picture_) {
    cw = picture_->width;
    ch = picture_->height;
  }
  if (cw <= 0 || ch <= 0) return {};
  const float w = Width();
  const float h = Height();
  float sx = 1, sy = 1;
  switch (fill_) {
    case LoaderFill::None:
      break;
    case LoaderFill::Scale:
      // The smaller ratio keeps all the content inside: 200 x 100 in a 100 x 100 loader gives 0.5,
      // so 100 x 50, placed at y 25 when aligned to the middle.
      sx = sy = std::min(w / cw, h / ch);
      break;
    case LoaderFill::ScaleMatchHeight:
      sx = sy = h / ch;
      break;
    case LoaderFill::ScaleMatchWidth:
      sx = sy = w / cw;
      break;
    case LoaderFill::ScaleFree:
      sx = w / cw;
      sy = h / ch;
      break;
  }
  const float rw = cw * sx;
  const float rh = ch * sy;
  float x = 0, y = 0;
  if (align_ == Align::Center) x = (w - rw) * 0.5f;
  if (align_ == Align::Right) x = w - rw;
  if (valign_ == VertAlign::Middle) y = (h - rh) * 0.5f;
  if (valign_ == VertAlign::Bottom) y = h - rh;
  return {x, y, rw, rh};
}

}  // namespace uikit
