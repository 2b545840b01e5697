// engine::Image: a scene image element: a sprite drawn at a size (pixels), tinted by a
// colour. SetNativeSize gives it the sprite's own size.
#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Sprite.h"

namespace engine {

class Image : public Component {
 public:
  const Sprite& sprite() const { return sprite_; }
  void sprite(Sprite value) { sprite_ = std::move(value); }
  glm::vec4 color() const { return color_; }
  void color(glm::vec4 value) { color_ = value; }
  glm::vec2 size() const { return size_; }
  void size(glm::vec2 value) { size_ = value; }
  void SetNativeSize() { size_ = sprite_.size; }

  void Load(Fields& fields) override;

 private:
  Sprite sprite_;
  glm::vec4 color_{1.0f};
  glm::vec2 size_{100.0f, 100.0f};
};

}  // namespace engine
