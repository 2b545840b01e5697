/*
 * Writes a language-dependent text with a value in place of its braces. Load reads the entries,
 * Start finds the text element and SetValue changes the value, with Apply doing the writing for
 * both. SetValue before Start only stores the value, as m_text is still null, and Start then
 * applies it.
 */
#include "game/ui/ValueTextLanguage.h"

#include <vector>

#include "game/ui/TextLanguage.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneLoader.h"

namespace {

// Split at every "{" and "}", keeping empty pieces.
std::vector<std::string> SplitAtBraces(const std::string& text) {
  std::vector<std::string> pieces(1);
  for (char ch : text) {
    if (ch == '{' || ch == '}') {
      pieces.emplace_back();
    } else {
      pieces.back() += ch;
    }
  }
  return pieces;
}

}  // namespace

void ValueTextLanguage::Load(engine::Fields& fields) {
  fields.Get("Value", Value);
  fields.Get("m_ChineseTxt", m_ChineseTxt);
  fields.Get("m_EnglishTxt", m_EnglishTxt);
  fields.Get("m_EstonianTxt", m_EstonianTxt);
  fields.Get("m_FrenchTxt", m_FrenchTxt);
  fields.Get("m_GermanTxt", m_GermanTxt);
}

void ValueTextLanguage::Start() {
  m_text = gameObject().GetComponent<engine::Text>();
  if (m_text != nullptr) m_DefaultTxt = m_text->text();
  Apply();
}

void ValueTextLanguage::SetValue(const std::string& value) {
  Value = value;
  Apply();
}

void ValueTextLanguage::Apply() {
  const std::string entry =
      TextLanguage::Choose(m_ChineseTxt, m_EnglishTxt, m_EstonianTxt, m_FrenchTxt, m_GermanTxt);
  if (entry.empty() || m_text == nullptr) return;
  const std::vector<std::string> pieces = SplitAtBraces(entry);
  // "Lv {0}!" splits into "Lv ", "0" and "!", so Value 7 gives "Lv 7!". Fewer than three pieces
  // means fewer than two braces, and the text is left alone.
  if (pieces.size() >= 3) m_text->text(pieces[0] + Value + pieces[2]);
}
