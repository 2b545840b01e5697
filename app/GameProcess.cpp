/*
 * Carries the game through launches and shutdowns within one process. The constructor installs a
 * host; Start checks the content, opens the save, sets up audio and the runtime, and loads the
 * scene; Frame hands the runtime to the backend; Stop takes it all down so that Start can run
 * again. Much of what they set up is process-wide (content roots, default save, audio player,
 * host), so two of these objects alive together would overwrite each other's setup. A non-null
 * runtime_ is what counts as running.
 */
#include "app/GameProcess.h"

#include "app/Backend.h"
#include "app/Phases.h"
#include "app/RecordingEditorHost.h"
#include "game/account/WeChat_AndroidHelps.h"
#include "game/boot/MainGame.h"
#include "game/host/AndroidHelper.h"
#include "game/puzzle/PuzzleComponents.h"
#include "game/state/ConfigTables.h"
#include "game/ui/ContentCheck.h"
#include "game/ui/LaunchView.h"
#include "game/ui/SaveNotice.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessStatics.h"
#include "platform/engine/Application.h"
#include "platform/engine/Messages.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/store/SaveFile.h"
#include "platform/tween/TweenEngine.h"
#include "platform/uikit/Package.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kScene = "Scenes/MainGame";

// Start calls this before LoadScene, so the component types are known by the time the scene is
// read.
void RegisterComponents() {
  puzzle::RegisterPuzzleComponents();
  AndroidHelper::Register();
  WeChat_AndroidHelps::Register();
  MainGame::Register();
}

}  // namespace

GameProcess::GameProcess(GameConfig config, Backend& backend)
    : config_(std::move(config)), backend_(backend) {
  InstallHost();
}

// The host is removed after Stop, so components destroyed with the scene can still call it.
GameProcess::~GameProcess() {
  Stop();
  native::InstallHost(nullptr);
}

void GameProcess::SetHostMode(HostMode mode) {
  if (mode == hostMode_) return;
  // The call list lives in the host that InstallHost is about to replace, so it is copied out
  // first. Three calls in one mode and two in the next give five from HostCalls.
  earlierCalls_ = HostCalls();
  hostMode_ = mode;
  InstallHost();
}

// Ownership goes to native::InstallHost; scripted_ and editor_ only borrow the object. Both are
// cleared first, so just the pointer for the current mode is set.
void GameProcess::InstallHost() {
  std::unique_ptr<native::HostBridge> host;
  scripted_ = nullptr;
  editor_ = nullptr;
  if (hostMode_ == HostMode::Scripted) {
    auto scripted = std::make_unique<native::ScriptedHost>();
    scripted_ = scripted.get();
    host = std::move(scripted);
  } else {
    auto editor = std::make_unique<RecordingEditorHost>();
    editor_ = editor.get();
    host = std::move(editor);
  }
  // Answers join the queue the runtime's message phase empties, as on a phone.
  host->SetSink(
      [](const native::HostMessage& m) { engine::Messages::Send(m.receiver, m.method, m.text); });
  native::InstallHost(std::move(host));
}

// Earlier hosts' calls come first, then the current host's. RecordingEditorHost numbers its calls
// from 1 in each new object, so use the position in this list for order across hosts.
std::vector<native::HostCall> GameProcess::HostCalls() const {
  std::vector<native::HostCall> calls = earlierCalls_;
  const std::vector<native::HostCall>* now = scripted_ ? &scripted_->Calls()
                                             : editor_ ? &editor_->Calls()
                                                       : nullptr;
  if (now) calls.insert(calls.end(), now->begin(), now->end());
  return calls;
}

// Does nothing when already running. The content checks throw before the save is opened or a
// runtime exists; failures while loading the scene call Stop first, because by then there is a
// runtime to take down.
void GameProcess::Start() {
  if (Running()) return;
  const fs::path& assets = config_.assets;
  engine::Resources::SetRoot(assets);
  uikit::Packages::SetAssetsRoot(assets);
  ConfigTables::SetDefaultDirectory(assets / "Tables");
  if (!engine::Resources::Exists(kScene)) {
    throw StartError(
        "the game scene is missing: " + (assets / "Scenes" / "MainGame.json").string() +
        " (is --assets the game's assets folder?)");
  }

  // Broken content stops the start with everything that is wrong, before any of it runs.
  if (const std::vector<std::string> problems = ContentCheck::Problems(assets / "Tables");
      !problems.empty()) {
    std::string message = "the game's content is broken:";
    for (const std::string& problem : problems)
      message += "\n  " + problem;
    throw StartError(message);
  }

  store::SaveFile::OpenDefault(config_.dataDir);
  SaveNotice::Instance().Watch(store::SaveFile::Default());

  // The order is the order of preference: a clip in the content folder comes before a generated
  // one.
  std::vector<fs::path> clipDirs{assets / "Audio"};
  for (const fs::path& extra : config_.generatedAssets)
    clipDirs.push_back(extra / "Audio");
  audio::SetPlayer(backend_.MakeAudio(clipDirs));

  RegisterComponents();
  backend_.ApplyScreen();
  engine::RuntimeOptions options;
  options.realtime = config_.realtime;
  runtime_ = std::make_unique<engine::Runtime>(options);
  // The hook is added only here, ahead of the backend's phases; one set while the game runs waits
  // for the next Start.
  if (frameHook_) runtime_->AddPhase(engine::Phase::Input, "automation", frameHook_);
  backend_.Attach(*runtime_);
  InstallGamePhases(*runtime_);
  LaunchView::UseRuntime(runtime_.get());
  pauseListener_ = engine::Application::AddPauseListener([](bool paused) {
    if (paused) {
      audio::Player().Pause();
      // The phone may never wake the app again: the save is folded into its file now.
      store::SaveFile::Default().Checkpoint();
    } else {
      audio::Player().Resume();
    }
  });

  try {
    runtime_->LoadScene(kScene);
  } catch (const std::exception& e) {
    Stop();
    throw StartError(std::string("the game scene does not load: ") + e.what());
  }
  // A scene can load without error and still lack the component that starts the rest of the game.
  if (runtime_->scene()->FindObjectOfType<MainGame>() == nullptr) {
    Stop();
    throw StartError(std::string("the game scene ") + kScene +
                     " has no MainGame start-up component");
  }
}

// Also runs after a failed start or when nothing was started, so the steps that need a runtime,
// listener or save check for it. The order matters: the audio player and the save outlast the
// scene, whose components may still use them in OnDestroy.
void GameProcess::Stop() {
  // No tween runs into the scene while it unloads.
  tween::Default().KillAll();
  // 0 stands for no listener registered.
  if (pauseListener_ != 0) {
    engine::Application::RemovePauseListener(pauseListener_);
    pauseListener_ = 0;
  }
  if (runtime_) {
    // The backend and LaunchView let go while the runtime still exists; after the reset their
    // references would dangle.
    backend_.Detach(*runtime_);
    LaunchView::UseRuntime(nullptr);
    runtime_.reset();  // the scene unloads: OnDestroy of every component
  }
  // Every manager, seam, flag and cache goes back to what a fresh process starts with; each
  // registers its own reset where it is defined.
  platform::ProcessStatics::ResetAll();
  audio::SetPlayer(nullptr);
  // The notice watches the default save, so it lets go before that save is closed.
  SaveNotice::Instance().Unwatch();
  if (store::SaveFile::HasDefault()) store::SaveFile::SetDefault(nullptr);
}

// Needs a running game, since runtime_ is dereferenced unchecked; Frames and Seconds test Running
// before each call.
void GameProcess::Frame() {
  backend_.Frame(*runtime_);
}

void GameProcess::Frames(int n) {
  for (int i = 0; i < n && Running(); ++i)
    Frame();
}

void GameProcess::Seconds(double seconds) {
  // The small slack absorbs rounding: sixty steps of 1/60 s may add up to just under 1.0, and
  // without it a 61st frame would run. Zero seconds runs no frame.
  const double end = engine::Time::unscaledTimeAsDouble() + seconds - 1e-9;
  while (Running() && engine::Time::unscaledTimeAsDouble() < end)
    Frame();
}

}  // namespace app
