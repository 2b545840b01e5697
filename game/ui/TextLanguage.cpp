/*
 * Picks a text by device language and writes it to the object's text element. Load fills the
 * entries from the scene fields, and Start then saves the authored text and passes the entries to
 * Choose. Choose is static and takes the texts as arguments, so ValueTextLanguage can share it.
 */
#include "game/ui/TextLanguage.h"

#include "game/ui/LanguageManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneLoader.h"

std::string TextLanguage::Choose(const std::string& chinese, const std::string& english,
                                 const std::string& estonian, const std::string& french,
                                 const std::string& german) {
  const LanguageManager& lang = LanguageManager::Instance();
  // Tested before the switch because the switch has no Chinese case and would return an empty
  // text.
  if (lang.IsChinese()) return chinese;
  switch (lang.getLanguage()) {
    case engine::SystemLanguage::English:
      return english;
    case engine::SystemLanguage::Estonian:
      return estonian;
    case engine::SystemLanguage::French:
      return french;
    case engine::SystemLanguage::German:
      return german;
    default:
      return {};
  }
}

void TextLanguage::Load(engine::Fields& fields) {
  fields.Get("m_ChineseTxt", m_ChineseTxt);
  fields.Get("m_EnglishTxt", m_EnglishTxt);
  fields.Get("m_EstonianTxt", m_EstonianTxt);
  fields.Get("m_FrenchTxt", m_FrenchTxt);
  fields.Get("m_GermanTxt", m_GermanTxt);
}

void TextLanguage::Start() {
  m_text = gameObject().GetComponent<engine::Text>();
  if (m_text != nullptr) m_DefaultTxt = m_text->text();
  const std::string entry =
      Choose(m_ChineseTxt, m_EnglishTxt, m_EstonianTxt, m_FrenchTxt, m_GermanTxt);
  if (!entry.empty() && m_text != nullptr) m_text->text(entry);
}
