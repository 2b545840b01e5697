// uikit::TextField: a text in one font size and colour, aligned inside the object's
// rectangle. Texts are UTF-8; the renderer lays out the glyphs.
#pragma once

#include <string>

#include "platform/uikit/Object.h"

namespace uikit {

enum class Align { Left, Center, Right };
enum class VertAlign { Top, Middle, Bottom };

struct TextStyle {
  float fontSize = 24;
  Color color{0, 0, 0, 255};
  Align align = Align::Left;
  VertAlign valign = VertAlign::Top;
  bool bold = false;
  float strokeWidth = 0;
  Color strokeColor{0, 0, 0, 255};
  bool singleLine = false;
};

class TextField : public Object {
 public:
  TextField() : Object(ObjectKind::Text) {}

  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  const TextStyle& Style() const { return style_; }
  TextStyle& MutableStyle() { return style_; }
  float FontSize() const { return style_.fontSize; }
  void SetFontSize(float size) { style_.fontSize = size; }
  Color GetColor() const { return style_.color; }
  void SetColor(Color color) { style_.color = color; }
  Align GetAlign() const { return style_.align; }
  void SetAlign(Align align) { style_.align = align; }

 private:
  std::string text_;
  TextStyle style_;
};

}  // namespace uikit
