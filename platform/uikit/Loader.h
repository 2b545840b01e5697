// uikit::Loader: shows a package picture named by URL ("ui://MainPanel/face_2"), or a
// picture handed over from outside (a downloaded avatar), fitted into its rectangle. A URL
// that names no loaded item is logged and shows nothing; the loader keeps the URL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Object.h"
#include "platform/uikit/Picture.h"
#include "platform/uikit/TextField.h"

namespace uikit {

enum class LoaderFill { None, Scale, ScaleMatchHeight, ScaleMatchWidth, ScaleFree };

// A picture from outside the package: PNG bytes and their size.
struct ExternalPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> png;
};

class Loader : public Object {
 public:
  Loader() : Object(ObjectKind::Loader) {}

  const std::string& Url() const { return url_; }
  void SetUrl(std::string url);
  const Picture* GetPicture() const { return picture_.get(); }

  const std::shared_ptr<const ExternalPicture>& External() const { return external_; }
  // Replaces the URL's picture until the next SetUrl.
  void SetExternal(std::shared_ptr<const ExternalPicture> picture);

  LoaderFill Fill() const { return fill_; }
  void SetFill(LoaderFill fill) { fill_ = fill; }
  Align GetAlign() const { return align_; }
  VertAlign GetVertAlign() const { return valign_; }
  void SetAlign(Align align, VertAlign valign) {
    align_ = align;
    valign_ = valign;
  }

  // Where the content is drawn, in local coordinates; empty when nothing is shown.
  Rect ContentRect() const;

 private:
  std::string url_;
  std::shared_ptr<const Picture> picture_;
  std::shared_ptr<const ExternalPicture> external_;
  LoaderFill fill_ = LoaderFill::Scale;
  Align align_ = Align::Center;
  VertAlign valign_ = VertAlign::Middle;
};

}  // namespace uikit
