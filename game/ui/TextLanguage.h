// TextLanguage: swaps the scene text element on its object for the text written for the
// device language, once, when it starts. English, Chinese (any variant), Estonian, French and
// German have entries; any other language, or an empty entry, leaves the authored text.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Text.h"

class TextLanguage : public engine::Component {
 public:
  engine::Text* m_text = nullptr;
  std::string m_DefaultTxt;
  std::string m_ChineseTxt;
  std::string m_EnglishTxt;
  std::string m_EstonianTxt;
  std::string m_FrenchTxt;
  std::string m_GermanTxt;

  void Load(engine::Fields& fields) override;
  void Start() override;

  // The entry for the device language; empty for a language without one.
  static std::string Choose(const std::string& chinese, const std::string& english,
                            const std::string& estonian, const std::string& french,
                            const std::string& german);
};
