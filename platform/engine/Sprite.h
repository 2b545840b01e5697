// engine::Sprite: a picture by name with its own pixel size, and SpriteRenderer, which shows
// one in the scene. In files a sprite is its name, or {"name": ..., "size": [w, h]}.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace engine {

struct Sprite {
  std::string name;
  glm::vec2 size{0.0f};
  bool empty() const { return name.empty(); }
  bool operator==(const Sprite&) const = default;
};

// Reads a sprite field (absent: left as it is; null: the empty sprite).
void ReadSprite(Fields& fields, std::string_view key, Sprite& out);

class SpriteRenderer : public Component {
 public:
  const Sprite& sprite() const { return sprite_; }
  void sprite(Sprite value) { sprite_ = std::move(value); }
  glm::vec4 color() const { return color_; }
  void color(glm::vec4 value) { color_ = value; }

  void Load(Fields& fields) override;

 private:
  Sprite sprite_;
  glm::vec4 color_{1.0f};
};

}  // namespace engine
