/*
 * Picks a sprite by device language and puts it on the object's image or sprite renderer. Load
 * reads the sprites from the scene fields, and Start makes the choice once from them, so Load has
 * to run first. The authored sprite is kept in m_DefaultSp before anything is replaced.
 */
#include "game/ui/SpriteLanguage.h"

#include "game/ui/LanguageManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneLoader.h"

void SpriteLanguage::Load(engine::Fields& fields) {
  fields.Get("isNative", isNative);
  engine::ReadSprite(fields, "m_ChineseSp", m_ChineseSp);
  engine::ReadSprite(fields, "m_EnglishSp", m_EnglishSp);
  engine::ReadSprite(fields, "m_EstonianSp", m_EstonianSp);
  engine::ReadSprite(fields, "m_FrenchSp", m_FrenchSp);
  engine::ReadSprite(fields, "m_GermanSp", m_GermanSp);
}

void SpriteLanguage::Start() {
  m_image = gameObject().GetComponent<engine::Image>();
  m_render = gameObject().GetComponent<engine::SpriteRenderer>();
  if (m_image != nullptr) {
    m_DefaultSp = m_image->sprite();
  } else if (m_render != nullptr) {
    m_DefaultSp = m_render->sprite();
  }
  const LanguageManager& lang = LanguageManager::Instance();
  // Stays null for a language without a case, which the check after the switch treats like an
  // empty sprite.
  const engine::Sprite* entry = nullptr;
  if (lang.IsChinese()) {
    entry = &m_ChineseSp;
  } else {
    switch (lang.getLanguage()) {
      case engine::SystemLanguage::English:
        entry = &m_EnglishSp;
        break;
      case engine::SystemLanguage::Estonian:
        entry = &m_EstonianSp;
        break;
      case engine::SystemLanguage::French:
        entry = &m_FrenchSp;
        break;
      case engine::SystemLanguage::German:
        entry = &m_GermanSp;
        break;
      default:
        break;
    }
  }
  if (entry == nullptr || entry->empty()) return;
  if (m_image != nullptr) {
    m_image->sprite(*entry);
    // Has to follow the swap, or the size would come from the old sprite.
    if (isNative) m_image->SetNativeSize();
  } else if (m_render != nullptr) {
    m_render->sprite(*entry);
  }
}
