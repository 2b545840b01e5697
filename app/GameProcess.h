// app::GameProcess: the game as one process sees it: the save opened from the data folder,
// the host bridge, the audio player, the engine runtime with the game's phases and the scene
// "MainGame", whose start-up component starts everything else. Stop drops all of it the way
// a killed process would (every manager forgotten, the UI, tweens, queued messages and the
// scene gone, the save closed), so Start begins again on the same save as a new launch.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/native/ScriptedHost.h"

namespace engine {
class Runtime;
}

namespace app {

class Backend;
class RecordingEditorHost;

enum class HostMode { Editor, Scripted };

struct GameConfig {
  std::filesystem::path dataDir;
  std::filesystem::path assets;  // the content root: scene, tables, UI package, prefabs
  // Build outputs beside the content (generated audio clips, the font), searched after it.
  std::vector<std::filesystem::path> generatedAssets;
  bool realtime = false;
};

// A start that cannot go on: missing content, a scene that does not load.
class StartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GameProcess {
 public:
  GameProcess(GameConfig config, Backend& backend);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  const GameConfig& Config() const { return config_; }

  // The host answering from now on. Calls made so far stay in HostCalls.
  void SetHostMode(HostMode mode);
  HostMode GetHostMode() const { return hostMode_; }
  // Scripted mode only (else nullptr): the host that answers when told to.
  native::ScriptedHost* Scripted() const { return scripted_; }
  // Every host call of this run, across restarts and host changes, in order.
  std::vector<native::HostCall> HostCalls() const;

  // Throws StartError; a failed start leaves the process stopped.
  void Start();
  void Stop();
  bool Running() const { return runtime_ != nullptr; }
  engine::Runtime& Runtime() const { return *runtime_; }

  // One frame through the backend.
  void Frame();
  void Frames(int n);
  void Seconds(double seconds);

  // Runs `extra` once every frame before the game's input (automation's live clock).
  void SetFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }

 private:
  void InstallHost();

  GameConfig config_;
  Backend& backend_;
  HostMode hostMode_ = HostMode::Editor;
  native::ScriptedHost* scripted_ = nullptr;
  RecordingEditorHost* editor_ = nullptr;
  std::vector<native::HostCall> earlierCalls_;
  std::unique_ptr<engine::Runtime> runtime_;
  std::function<void()> frameHook_;
  int pauseListener_ = 0;
};

}  // namespace app
