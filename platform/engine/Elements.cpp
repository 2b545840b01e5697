// Loading of the small scene elements: text, sprites, images.
#include "platform/engine/Image.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Text.h"

namespace engine {

// A missing key leaves out untouched and null clears it. Otherwise the value is a bare name or an
// object with name and size.
void ReadSprite(Fields& fields, std::string_view key, Sprite& out) {
  const nlohmann::json* v = fields.Raw(key);
  if (!v) return;
  if (v->is_null()) {
    out = {};
    return;
  }
  if (v->is_string()) {
    // A bare name carries no size, so SetNativeSize on an image loaded this way gives 0 by 0.
    out = {v->get<std::string>(), glm::vec2(0.0f)};
    return;
  }
  if (!v->is_object()) fields.Fail(key, "expected a sprite name or {\"name\", \"size\"}");
  // Reading into a fresh sprite keeps an old size in out from leaking into the new one.
  Sprite s;
  fields.Object(key, [&](Fields& f) {
    f.Get("name", s.name);
    f.Get("size", s.size);
  });
  if (s.name.empty()) fields.Fail(key, "a sprite needs a name");
  out = std::move(s);
}

void Text::Load(Fields& fields) {
  fields.Get("text", text_);
  fields.Get("color", color_);
  fields.Get("fontSize", fontSize_);
}

void SpriteRenderer::Load(Fields& fields) {
  ReadSprite(fields, "sprite", sprite_);
  fields.Get("color", color_);
}

void Image::Load(Fields& fields) {
  ReadSprite(fields, "sprite", sprite_);
  fields.Get("color", color_);
  fields.Get("size", size_);
}

}  // namespace engine
