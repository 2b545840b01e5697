/*
 * Drives the current scene and the registered phase callbacks one frame at a time. Frame advances
 * the clock, runs the phases in their fixed order, and then does what had to wait for them:
 * dropping removed entries and loading the scene whose path was queued. LoadScene, SetScene and
 * Replace share inFrame_ and replacing_, which tell whether scene code may be on the stack and a
 * swap must not happen now.
 */
#include "platform/engine/Runtime.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/base/Guard.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/Messages.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"

namespace engine {

namespace {

const char* PhaseName(Phase p) {
  switch (p) {
    case Phase::Input:
      return "Input";
    case Phase::Messages:
      return "Messages";
    case Phase::UI:
      return "UI";
    case Phase::Components:
      return "Components";
    case Phase::Tweens:
      return "Tweens";
    case Phase::Physics:
      return "Physics";
    case Phase::Pool:
      return "Pool";
    case Phase::Render:
      return "Render";
  }
  return "?";
}

// The steady clock keeps frame deadlines unaffected by changes to the system time; only the
// difference between two results means anything.
double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Runtime::Runtime(RuntimeOptions options) : options_(options) {
  Time::Reset();
  Input::Reset();
  Application::Reset();
}

// Unloads the scene while the other members still exist, because its OnDestroy callbacks may call
// back into this runtime, for instance RemovePhase.
Runtime::~Runtime() {
  scene_.reset();
}

int Runtime::AddPhase(Phase phase, std::string name, Callback callback) {
  const int id = nextId_++;
  entries_.push_back({id, phase, std::move(name), std::move(callback)});
  return id;
}

void Runtime::RemovePhase(int id) {
  for (auto& e : entries_) {
    if (e.id == id) e.callback = nullptr;  // entries are compacted between frames
  }
  // During a frame the emptied entry keeps its slot, so the indices RunPhase is walking stay
  // valid.
  if (!inFrame_) std::erase_if(entries_, [](const Entry& e) { return !e.callback; });
}

void Runtime::Replace(std::unique_ptr<Scene> next) {
  // A load asked for from the callbacks below waits for a frame's end, never frees the
  // scene whose callbacks are running.
  replacing_ = true;
  scene_.reset();  // OnDestroy of the old scene runs first
  scene_ = std::move(next);
  // Comes before Awaken so that lookups made from an Awake reach the new scene.
  Scene::SetCurrent(scene_.get());
  if (scene_) scene_->Awaken();
  replacing_ = false;
  // A null `next` just unloads: the current scene becomes null and no listener is told.
  if (!scene_) return;
  sceneListeners_.Raise(*scene_);
}

void Runtime::LoadScene(std::string_view resourcePath) {
  if (inFrame_ || replacing_) {
    // Only the latest request is kept: asking for A and then B within one frame loads just B.
    pendingScene_ = std::string(resourcePath);
    return;
  }
  std::shared_ptr<const nlohmann::json> doc;
  try {
    doc = Resources::LoadJson(resourcePath);
  } catch (const ResourceError& e) {
    throw SceneError(std::string(resourcePath), "", "", e.what());
  }
  // The new scene is fully built before Replace frees the old one, so a throw up to this point
  // leaves the old scene running.
  Replace(BuildScene(*doc, resourcePath));
}

void Runtime::SetScene(std::unique_ptr<Scene> scene) {
  // Freeing the scene a frame (or a waking scene) is still walking would leave it dangling.
  if (inFrame_ || replacing_) throw std::logic_error("Runtime::SetScene inside a frame");
  Replace(std::move(scene));
}

int Runtime::AddSceneLoadedListener(SceneListener listener) {
  // Each call guarded: one listener's throw neither stops the others nor the load.
  return static_cast<int>(sceneListeners_.Add([listener = std::move(listener)](Scene& scene) {
    platform::Guarded([&] { listener(scene); },
                      [] { return std::string("scene loaded listener"); });
  }));
}

void Runtime::RemoveSceneLoadedListener(int id) {
  sceneListeners_.Remove(static_cast<platform::Event<Scene&>::Token>(id));
}

void Runtime::RunPhase(Phase phase) {
  if (phase == Phase::Input) {
    // The backend pumps its events first so this frame sees them.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].phase != phase || !entries_[i].callback) continue;
      const Callback cb = entries_[i].callback;
      platform::Guarded(cb, [&] { return "phase Input: " + entries_[i].name; });
    }
    Input::BeginFrame();
    Application::DeliverPauseNotices(scene_.get());
  } else {
    if (phase == Phase::Messages) Messages::Deliver(scene_.get());
    if (phase == Phase::Components && scene_) scene_->Update();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].phase != phase || !entries_[i].callback) continue;
      const Callback cb = entries_[i].callback;  // the callback may remove itself
      platform::Guarded(
          cb, [&] { return std::string("phase ") + PhaseName(phase) + ": " + entries_[i].name; });
    }
  }
  if (scene_) scene_->FlushDestroyed();
}

void Runtime::Frame() {
  Pace();
  Frame(options_.frameDelta);
}

void Runtime::Frame(double unscaledDelta) {
  inFrame_ = true;
  Time::BeginFrame(unscaledDelta);
  for (Phase p : {Phase::Input, Phase::Messages, Phase::UI, Phase::Components, Phase::Tweens,
                  Phase::Physics, Phase::Pool, Phase::Render}) {
    RunPhase(p);
  }
  inFrame_ = false;
  std::erase_if(entries_, [](const Entry& e) { return !e.callback; });
  if (!pendingScene_.empty()) {
    // Taken out before loading, so a LoadScene made while the new scene wakes stays queued for the
    // end of the next frame.
    const std::string path = std::move(pendingScene_);
    pendingScene_.clear();
    platform::Guarded([&] { LoadScene(path); }, [&] { return "loading scene " + path; });
  }
}

void Runtime::Pace() {
  if (!options_.realtime) return;
  const int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
  const double now = Seconds();
  // Being late by up to 0.25 s is caught up instead: at 60 fps, a deadline of 10.000 met at 10.020
  // moves to 10.017, so the next frame does not sleep either.
  if (nextFrameAt_ < 0.0 || now - nextFrameAt_ > 0.25) nextFrameAt_ = now;  // after a stall
  if (nextFrameAt_ > now)
    std::this_thread::sleep_for(std::chrono::duration<double>(nextFrameAt_ - now));
  nextFrameAt_ += 1.0 / fps;
}

void Runtime::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i)
    Frame();
}

void Runtime::RunSeconds(double seconds) {
  // The small slack absorbs rounding: sixty steps of 1/60 may sum to just under 1 and would
  // otherwise cost a 61st frame.
  const double end = Time::unscaledTimeAsDouble() + seconds - 1e-9;
  while (Time::unscaledTimeAsDouble() < end)
    Frame();
}

int Runtime::RunUntilQuit(int maxFrames) {
  int n = 0;
  // Tested before each frame, so a quit already requested, or a maxFrames of 0, runs none.
  while (!Application::isQuitRequested() && (maxFrames < 0 || n < maxFrames)) {
    Frame();
    ++n;
  }
  return n;
}

}  // namespace engine
