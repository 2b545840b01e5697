/*
 * Connects Persisted to the preferences store: the type of the fallback or value selects the
 * overload, and with it the integer, float or text call. Dates travel as text, so only they can
 * fail to parse on reading.
 */
#include "game/state/Persisted.h"

#include <string>

#include "platform/base/Log.h"
#include "platform/store/SaveFile.h"

namespace persisted {

store::Preferences& Prefs() {
  return store::SaveFile::Default().Prefs();
}

int Read(const char* key, int fallback) {
  return Prefs().GetInt(key, fallback);
}
float Read(const char* key, float fallback) {
  return Prefs().GetFloat(key, fallback);
}
platform::DateTime Read(const char* key, platform::DateTime fallback) {
  // A missing key returns early, so a value never saved gives its fallback without a warning.
  if (!Prefs().HasKey(key)) return fallback;
  // A value of another kind reads as the fallback's text, as a get of another kind does.
  const std::string text = Prefs().GetString(key, fallback.ToString());
  if (const auto date = platform::DateTime::Parse(text)) return *date;
  platform::Log::Warning(std::string("日期无法解析，按最小日期处理：") + key + " = \"" + text +
                         "\"");
  return fallback;
}

void Write(const char* key, int value) {
  Prefs().SetInt(key, value);
}
void Write(const char* key, float value) {
  Prefs().SetFloat(key, value);
}
void Write(const char* key, platform::DateTime value) {
  Prefs().SetString(key, value.ToString());
}

}  // namespace persisted
