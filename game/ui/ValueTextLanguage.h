// ValueTextLanguage: like TextLanguage, but each language's text is a template with one
// placeholder in braces ("还差{n}关"); the element shows the text before it, Value, and the
// text after it. The template is split at every "{" and "}", keeping empty pieces, and is
// applied only when that gives at least three pieces (piece 1 + Value + piece 3, counting
// from 1); otherwise the element keeps its text. SetValue stores the value and applies again.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Text.h"

class ValueTextLanguage : public engine::Component {
 public:
  engine::Text* m_text = nullptr;
  std::string Value;
  std::string m_DefaultTxt;
  std::string m_ChineseTxt;
  std::string m_EnglishTxt;
  std::string m_EstonianTxt;
  std::string m_FrenchTxt;
  std::string m_GermanTxt;

  void Load(engine::Fields& fields) override;
  void Start() override;
  void SetValue(const std::string& value);

 private:
  void Apply();
};
