/*
 * Answers whether the device language is Chinese and registers the localised-text components under
 * the names given here.
 */
#include "game/ui/LanguageManager.h"

#include "game/ui/SpriteLanguage.h"
#include "game/ui/TextLanguage.h"
#include "game/ui/ValueTextLanguage.h"
#include "platform/engine/ComponentRegistry.h"

bool LanguageManager::IsChinese() const {
  switch (getLanguage()) {
    case engine::SystemLanguage::Chinese:
    case engine::SystemLanguage::ChineseSimplified:
    case engine::SystemLanguage::ChineseTraditional:
      return true;
    default:
      return false;
  }
}

// Nothing is cached: the language is read and dropped, and later calls ask the device again.
void LanguageManager::init() {
  (void)getLanguage();
}

void RegisterLanguageComponents() {
  engine::ComponentRegistry::Register<TextLanguage>("TextLanguage");
  engine::ComponentRegistry::Register<ValueTextLanguage>("ValueTextLanguage");
  engine::ComponentRegistry::Register<SpriteLanguage>("SpriteLanguage");
}
