// engine::Text: a scene text element (not the UI toolkit's): UTF-8 text, colour and font
// size, drawn by the renderer where its object stands. Localised-text components set it.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/engine/Component.h"

namespace engine {

class Text : public Component {
 public:
  const std::string& text() const { return text_; }
  void text(std::string value) { text_ = std::move(value); }
  glm::vec4 color() const { return color_; }
  void color(glm::vec4 value) { color_ = value; }
  int fontSize() const { return fontSize_; }
  void fontSize(int value) { fontSize_ = value; }

  void Load(Fields& fields) override;

 private:
  std::string text_;
  glm::vec4 color_{0.0f, 0.0f, 0.0f, 1.0f};
  int fontSize_ = 14;
};

}  // namespace engine
