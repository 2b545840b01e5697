// SpriteLanguage: swaps the picture of the scene image (or, without one, the sprite
// renderer) on its object for the picture made for the device language, once, when it
// starts; isNative then gives the image the picture's own size. A language without a
// picture leaves the authored one.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Image.h"
#include "platform/engine/Sprite.h"

class SpriteLanguage : public engine::Component {
 public:
  bool isNative = false;
  engine::Image* m_image = nullptr;
  engine::SpriteRenderer* m_render = nullptr;
  engine::Sprite m_DefaultSp;
  engine::Sprite m_ChineseSp;
  engine::Sprite m_EnglishSp;
  engine::Sprite m_EstonianSp;
  engine::Sprite m_FrenchSp;
  engine::Sprite m_GermanSp;

  void Load(engine::Fields& fields) override;
  void Start() override;
};
