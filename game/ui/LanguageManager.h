// LanguageManager: the device language as the localised-text components see it. There is no
// in-game setting and no change notice: the language is read from the device each time.
// LanguageConfig holds four spare texts nothing reads.
#pragma once

#include <string>

#include "game/core/Singleton.h"
#include "platform/engine/Application.h"

class LanguageManager : public Util::Singleton<LanguageManager> {
 public:
  LanguageManager() = default;

  bool m_canChange = false;

  engine::SystemLanguage getLanguage() const { return engine::Application::systemLanguage(); }
  // Chinese in any variant: generic, simplified or traditional.
  bool IsChinese() const;
  void init();
};

struct LanguageConfig {
  static inline std::string g_cn_str1;
  static inline std::string g_en_str1;
  static inline std::string g_es_str1;
  static inline std::string g_de_str1;
};

// Registers TextLanguage, ValueTextLanguage and SpriteLanguage for scene files.
void RegisterLanguageComponents();
