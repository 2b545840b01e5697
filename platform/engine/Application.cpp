/*
 * Keeps the process-wide quit, pause, platform and language state. Pause changes take two steps:
 * NotifyPause queues a notice, and DeliverPauseNotices later applies the queue in order, telling
 * the listeners first and then the scene, if there is one.
 */
#include "platform/engine/Application.h"

#include <utility>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Guard.h"
#include "platform/engine/Scene.h"

namespace engine {

namespace {

struct State {
  bool quit = false;
  bool paused = false;
  RuntimePlatform platform = RuntimePlatform::Editor;
  SystemLanguage language = SystemLanguage::ChineseSimplified;
  platform::Event<bool> listeners;
  std::vector<bool> notices;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

void Application::Quit() {
  S().quit = true;
}
bool Application::isQuitRequested() {
  return S().quit;
}
RuntimePlatform Application::platform() {
  return S().platform;
}
void Application::platform(RuntimePlatform value) {
  S().platform = value;
}
SystemLanguage Application::systemLanguage() {
  return S().language;
}
void Application::systemLanguage(SystemLanguage value) {
  S().language = value;
}
bool Application::isPaused() {
  return S().paused;
}

int Application::AddPauseListener(PauseListener listener) {
  // Each call guarded: one listener's throw neither stops the others nor the frame.
  return static_cast<int>(S().listeners.Add([listener = std::move(listener)](bool paused) {
    platform::Guarded([&] { listener(paused); }, [] { return std::string("pause listener"); });
  }));
}

void Application::RemovePauseListener(int id) {
  S().listeners.Remove(static_cast<platform::Event<bool>::Token>(id));
}

void Application::NotifyPause(bool paused) {
  S().notices.push_back(paused);
}

void Application::DeliverPauseNotices(Scene* scene) {
  std::vector<bool> notices;
  // Swapped out first, so a notice queued by a listener waits for the next delivery instead of
  // growing the list being walked.
  notices.swap(S().notices);
  for (const bool paused : notices) {
    if (paused == S().paused) continue;  // a repeated notice changes nothing
    // Set before anyone is told, so isPaused() already agrees with the notice inside a listener.
    S().paused = paused;
    S().listeners.Raise(paused);
    if (scene) scene->BroadcastApplicationPause(paused);
  }
}

// Listeners, platform and language stay as they are; undelivered notices are dropped.
void Application::Reset() {
  State& s = S();
  s.quit = false;
  s.paused = false;
  s.notices.clear();
}

}  // namespace engine
