// engine::Application: the app's lifecycle as the game sees it: a quit request, pause and
// resume notices (delivered in the runtime's input phase to listeners and to every live
// component's OnApplicationPause), the device language and the platform kind. The desktop
// build reports itself as the editor, which is how the game tells "no host" apart.
#pragma once

#include <functional>

namespace engine {

class Scene;

enum class RuntimePlatform { Editor, Desktop, Android, IPhonePlayer };

enum class SystemLanguage {
  Unknown,
  Chinese,
  ChineseSimplified,
  ChineseTraditional,
  English,
  Estonian,
  French,
  German,
  Spanish,
  Japanese,
  Korean,
  Russian,
};

class Application {
 public:
  static void Quit();
  static bool isQuitRequested();

  static RuntimePlatform platform();
  static void platform(RuntimePlatform value);
  static bool isEditor() { return platform() == RuntimePlatform::Editor; }
  static SystemLanguage systemLanguage();
  static void systemLanguage(SystemLanguage value);

  static bool isPaused();
  using PauseListener = std::function<void(bool paused)>;
  static int AddPauseListener(PauseListener listener);
  static void RemovePauseListener(int id);

  // --- backend side: queued until the next input phase ---
  static void NotifyPause(bool paused);

  // --- runtime side ---
  static void DeliverPauseNotices(Scene* scene);
  // A fresh run: no quit request, not paused, no pending notices (listeners stay).
  static void Reset();
};

}  // namespace engine
