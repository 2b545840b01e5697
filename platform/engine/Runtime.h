// engine::Runtime: owns the main loop and the current scene. It knows only the phases of a
// frame; the app registers the UI toolkit, tweens, rope solver, effect pool and renderer into
// them, so this library depends on none of those. One frame, in order:
//   Input (backend callbacks, then Input and pause notices are applied), Messages (queued host
//   answers and background work), UI, Components (Start/Update of the scene, then callbacks),
//   Tweens, Physics (the rope solver's fixed steps), Pool, Render.
// Destroyed objects are removed after every phase. Every callback runs inside the exception
// guard: an escaped exception is logged as an error and the frame goes on.
// Headless frames advance exactly 1/60 s, as fast as possible or paced in real time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Event.h"
#include "platform/engine/Scene.h"

namespace engine {

enum class Phase { Input, Messages, UI, Components, Tweens, Physics, Pool, Render };

struct RuntimeOptions {
  bool realtime = false;  // sleep so frames keep Time::targetFrameRate (default 60)
  double frameDelta = 1.0 / 60.0;
};

class Runtime {
 public:
  using Callback = std::function<void()>;
  using SceneListener = std::function<void(Scene&)>;

  // Starts a fresh clock, input and quit flag.
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Callbacks of one phase run in the order they were added. Returns an id for RemovePhase.
  int AddPhase(Phase phase, std::string name, Callback callback);
  void RemovePhase(int id);

  Scene* scene() const { return scene_.get(); }
  // Replaces the current scene by the one in the file. Outside a frame it happens at once and
  // a faulty file throws (the old scene stays); inside a frame (or from a scene's own Awake)
  // it waits for the frame's end and a faulty file is logged. The old scene is unloaded
  // before the new one wakes.
  void LoadScene(std::string_view resourcePath);
  // Makes an already built scene current (tests, tools); wakes it if it has not woken.
  // Outside a frame only (inside one it throws std::logic_error).
  void SetScene(std::unique_ptr<Scene> scene);
  int AddSceneLoadedListener(SceneListener listener);
  void RemoveSceneLoadedListener(int id);

  // One frame of the fixed delta (paced when realtime).
  void Frame();
  // One frame of a measured delta (a window backend); capped as Time says.
  void Frame(double unscaledDelta);
  void RunFrames(int frames);
  // Frames until `seconds` of unscaled time have passed.
  void RunSeconds(double seconds);
  // Until Application::Quit (or maxFrames when >= 0). Returns the frames run.
  int RunUntilQuit(int maxFrames = -1);

  bool inFrame() const { return inFrame_; }
  const RuntimeOptions& options() const { return options_; }

 private:
  struct Entry {
    int id;
    Phase phase;
    std::string name;
    Callback callback;
  };
  void RunPhase(Phase phase);
  void Pace();
  void Replace(std::unique_ptr<Scene> next);

  RuntimeOptions options_;
  std::unique_ptr<Scene> scene_;
  std::vector<Entry> entries_;
  platform::Event<Scene&> sceneListeners_;
  std::string pendingScene_;
  bool inFrame_ = false;
  bool replacing_ = false;
  int nextId_ = 1;
  double nextFrameAt_ = -1.0;
};

}  // namespace engine
