/*
 * Runs the game in an SDL window. MakeWindowBackend opens a GL surface and wraps it in
 * SdlWindowBackend, which Attach hooks into a runtime as an input phase and a render phase.
 * RunFrame measures the time since the last frame and calls Runtime::Frame; within that call the
 * input phase passes SDL events on and the render phase draws. RunFrame then takes the screenshot
 * if one is wanted, presents and paces. While the window is minimised or unfocused, PausedFrame
 * replaces all this. Nothing is drawn unless a runtime is attached.
 */
#include "app/WindowBackend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/boot/MainGame.h"
#include "game/ui/PanelManager.h"
#include "platform/audio/MixerPlayer.h"
#include "platform/audio/SilentPlayer.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/Surface.h"
#include "platform/uikit/Package.h"
#include "platform/uikit/Root.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

// As near the start of the process as this program can see (static initialisation).
const Clock::time_point kProcessStart = Clock::now();

// Upper limit of the size FitDesignWindow returns, and the window size used when the desktop's
// usable area cannot be read.
constexpr int kDesignWidth = 750;
constexpr int kDesignHeight = 1334;
// Left for the window's title bar and frame below the usable area.
constexpr int kDecorationHeight = 48;
// A new size waits this long before the packages are prewarmed at it (a drag resizes often).
constexpr double kPrewarmAfterResize = 0.3;
// What the prewarm may take of a frame.
constexpr double kPrewarmBudget = 0.004;

double SecondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// Maps by physical key position, so the keyboard layout does not matter. Keys without an entry
// give nullopt, and Pump drops them.
std::optional<engine::KeyCode> KeyOf(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
      return engine::KeyCode::Escape;
    case SDL_SCANCODE_SPACE:
      return engine::KeyCode::Space;
    case SDL_SCANCODE_RETURN:
      return engine::KeyCode::Return;
    case SDL_SCANCODE_BACKSPACE:
      return engine::KeyCode::Backspace;
    case SDL_SCANCODE_TAB:
      return engine::KeyCode::Tab;
    case SDL_SCANCODE_LEFT:
      return engine::KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT:
      return engine::KeyCode::RightArrow;
    case SDL_SCANCODE_UP:
      return engine::KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN:
      return engine::KeyCode::DownArrow;
    default:
      return std::nullopt;
  }
}

// Owns the surface and the renderer but only borrows the runtime, between Attach and Detach.
// Focus, pause and prewarm state belong to the window and outlast any one runtime.
class SdlWindowBackend final : public WindowBackend {
 public:
  SdlWindowBackend(std::unique_ptr<render::Surface> surface, const WindowSettings& settings,
                   const std::vector<std::filesystem::path>& assetRoots)
      : settings_(settings), surface_(std::move(surface)) {
    // Made in the body, after the initialiser list has taken the surface, because the renderer's
    // GL objects need the surface's context.
    frame_ = std::make_unique<render::FrameRenderer>(assetRoots);
    // SDL has one event queue for the whole process, so Pump compares this id to pick out the
    // events of this window.
    windowId_ = SDL_GetWindowID(surface_->Window());
  }
  ~SdlWindowBackend() override {
    frame_.reset();  // its GL objects go while the context is still there
    surface_.reset();
  }

  const char* Name() const override { return "window"; }
  SDL_Window* Window() const override { return surface_->Window(); }
  std::string Description() const override {
    return surface_->Description() + " | " + std::to_string(surface_->Samples()) + "x MSAA";
  }
  double SecondsToFirstFrame() const override { return firstFrameSeconds_; }
  bool Paused() const override { return paused_; }

  // Unlike Refit, this sets the size without a check and leaves resizedAt_ alone, so it does not
  // put off a prewarm.
  void ApplyScreen() override {
    engine::Screen::Set(surface_->DrawableWidth(), surface_->DrawableHeight());
  }

  // Both phase callbacks capture this object, so it has to stay alive until Detach removes them by
  // the ids kept here.
  void Attach(engine::Runtime& runtime) override {
    runtime_ = &runtime;
    pumpPhase_ = runtime.AddPhase(engine::Phase::Input, "window events", [this] { Pump(); });
    drawPhase_ = runtime.AddPhase(engine::Phase::Render, "window drawing", [this] { Draw(); });
    // Time spent between two runtimes must not count as a frame; the next delta falls back to 1/60
    // s.
    lastFrame_.reset();
    // A fresh runtime starts in the foreground: tell it the window is not.
    if (paused_) engine::Application::NotifyPause(true);
  }

  // Takes the runtime that was given to Attach, since the phase ids come from it. With runtime_
  // null, Draw and PausedFrame draw nothing.
  void Detach(engine::Runtime& runtime) override {
    runtime.RemovePhase(pumpPhase_);
    runtime.RemovePhase(drawPhase_);
    runtime_ = nullptr;
  }

  void Frame(engine::Runtime& runtime) override { RunFrame(runtime, nullptr); }

  bool FrameWithScreenshot(engine::Runtime& runtime, const std::filesystem::path& png,
                           const std::vector<std::filesystem::path>&) override {
    return RunFrame(runtime, &png);
  }

  std::unique_ptr<audio::AudioPlayer> MakeAudio(
      const std::vector<std::filesystem::path>& clipDirs) override {
    if (!settings_.audio) return std::make_unique<audio::SilentPlayer>();
    return audio::OpenMixerOrSilent(clipDirs);
  }

 private:
  // Returns false only when a screenshot was asked for and not written; a plain frame returns true
  // even if nothing was drawn.
  bool RunFrame(engine::Runtime& runtime, const std::filesystem::path* png) {
    // A screenshot skips the paused path, which captures nothing. If PausedFrame finds that the
    // game was resumed, it returns false and a whole frame follows.
    if (paused_ && !png && PausedFrame()) return true;
    const Clock::time_point start = Clock::now();
    // With no earlier frame to measure from, one frame at 60 per second is assumed, about 16.7 ms.
    const double delta =
        lastFrame_ ? std::chrono::duration<double>(start - *lastFrame_).count() : 1.0 / 60.0;
    lastFrame_ = start;
    // Both flags talk to Draw, which runs inside runtime.Frame: wantShot_ makes it draw even when
    // minimised, and drew_ reports back that the back buffer holds a new picture.
    wantShot_ = png != nullptr;
    drew_ = false;
    runtime.Frame(delta);
    wantShot_ = false;
    bool ok = true;
    if (png) {
      // The back buffer, before the swap hands it to the display.
      ok = drew_ && frame_->CaptureTo(*png);
      if (!ok) platform::Log::Error("window: no screenshot written to " + png->string());
    }
    // Without a draw there is nothing new to show, so the swap is skipped and the first-frame time
    // stays unset.
    if (drew_) {
      surface_->Present();
      if (firstFrameSeconds_ < 0) {
        firstFrameSeconds_ = std::chrono::duration<double>(Clock::now() - kProcessStart).count();
        platform::Log::Info("window: first frame after " +
                            platform::FormatTwoDecimals(static_cast<float>(firstFrameSeconds_)) +
                            " s (" + Description() + ")");
      }
    }
    // Runs for frames that drew nothing too; they had no swap to wait in and would otherwise spin.
    Pace();
    return ok;
  }

  // In the background no game time passes, as on a phone: no game frame runs, the window
  // only reads its events (a restore, the focus or a quit) and shows the frozen picture.
  // False once the events resumed the game: the caller runs a whole frame, which delivers
  // the resume notice.
  bool PausedFrame() {
    // Nothing changes until something happens: sleep rather than spin.
    if (settings_.pausedWaitMs > 0) SDL_WaitEventTimeout(nullptr, settings_.pausedWaitMs);
    // The wait above was given no event to fill, so SDL leaves what woke it in the queue and Pump
    // still reads it.
    Pump();
    lastFrame_.reset();  // the time away is not one long frame
    // The old deadline lies in the past after a pause; without it Pace starts a new schedule.
    nextFrameAt_.reset();
    if (!paused_) return false;
    // A minimised window has nothing to show. An unfocused one may still be visible, so it is
    // redrawn with a time step of zero.
    if (!minimised_ && runtime_ != nullptr) {
      frame_->Draw(runtime_->scene(), &uikit::Root::Main(), surface_->DrawableWidth(),
                   surface_->DrawableHeight(), 0.0f);
      surface_->Present();
    }
    return true;
  }

  // Vsync paces a real display; where the swap does not wait (Xvfb, some drivers), sleep to
  // the target frame rate.
  void Pace() {
    if (!settings_.pace) return;
    // A target rate of zero or less counts as not set, and 60 is used.
    const int rate = engine::Time::targetFrameRate() > 0 ? engine::Time::targetFrameRate() : 60;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    const Clock::time_point now = Clock::now();
    // Deadlines advance by whole periods, so small delays do not add up. With a 20 ms period and a
    // deadline of 100, arriving at 110 gives 120 and a 10 ms sleep. Arriving at 130 is over a
    // period late, so the schedule restarts from there and the next deadline is 150; missed frames
    // are not rushed through.
    if (!nextFrameAt_ || now - *nextFrameAt_ > period) nextFrameAt_ = now;
    *nextFrameAt_ += period;
    if (*nextFrameAt_ > now) std::this_thread::sleep_until(*nextFrameAt_);
  }

  // Window events into the engine's input and lifecycle, before the frame applies them.
  void Pump() {
    // Empties the queue on each call, so a frame works on all the input that has arrived so far.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          engine::Application::Quit();
          break;
        case SDL_WINDOWEVENT:
          if (e.window.windowID == windowId_) OnWindowEvent(e.window);
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.windowID == windowId_)
            engine::Input::PointerMove(ToScreen(e.motion.x, e.motion.y));
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          // Only the left button acts as the pointer; other buttons are ignored on press and
          // release alike.
          if (e.button.windowID != windowId_ || e.button.button != SDL_BUTTON_LEFT) break;
          if (e.type == SDL_MOUSEBUTTONDOWN) {
            engine::Input::PointerDown(ToScreen(e.button.x, e.button.y));
          } else {
            engine::Input::PointerUp(ToScreen(e.button.x, e.button.y));
          }
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          // SDL sends repeated key-downs while a key is held. Dropping them makes one hold a
          // single press.
          if (e.key.repeat != 0) break;
          const std::optional<engine::KeyCode> key = KeyOf(e.key.keysym.scancode);
          if (!key) break;
          if (e.type == SDL_KEYDOWN) {
            engine::Input::KeyDown(*key);
          } else {
            engine::Input::KeyUp(*key);
          }
          break;
        }
        default:
          break;
      }
    }
  }

  // Minimising and focus are tracked apart because their events come independently and in no fixed
  // order; UpdatePause combines them.
  void OnWindowEvent(const SDL_WindowEvent& w) {
    switch (w.event) {
      // SDL sends this for any change of size, whether the user or a call in the program caused
      // it.
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        Refit();
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
        minimised_ = true;
        UpdatePause();
        break;
      case SDL_WINDOWEVENT_RESTORED:
      // A minimised window can come back straight to its maximised state, so this also ends the
      // minimised one.
      case SDL_WINDOWEVENT_MAXIMIZED:
        minimised_ = false;
        UpdatePause();
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        focused_ = false;
        // A press the window will not see released makes no click.
        if (uikit::Root::Main().PointerIsDown()) {
          // The UI's press is cancelled before the engine gets its release. In the other order the
          // release could still count as a click. The release itself is needed so that the engine
          // does not go on seeing a held button.
          uikit::Root::Main().CancelPointer();
          engine::Input::PointerUp(glm::vec2(engine::Input::mousePosition()));
        }
        UpdatePause();
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused_ = true;
        UpdatePause();
        break;
      case SDL_WINDOWEVENT_CLOSE:
        engine::Application::Quit();
        break;
      default:
        break;
    }
  }

  // Reports changes only. Minimising that also takes the focus sends one pause notice, not two,
  // and a restored window stays paused until it has the focus again.
  void UpdatePause() {
    const bool paused = minimised_ || !focused_;
    if (paused == paused_) return;
    paused_ = paused;
    engine::Application::NotifyPause(paused);
  }

  // Window coordinates (top-left, screen units) to engine pixels (bottom-left, drawable).
  glm::vec2 ToScreen(int x, int y) const {
    // Window units and drawable pixels differ on high-density displays. With a 750 x 1334 window
    // and a 1500 x 2668 drawable both factors are 2: the point (100, 0) becomes (201, 2667), taken
    // at the middle of the unit and counted from the bottom.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(surface_->Window(), &ww, &wh);
    // A window reporting no size would divide by zero; the factor is then 1.
    const float sx =
        ww > 0 ? static_cast<float>(engine::Screen::width()) / static_cast<float>(ww) : 1.0f;
    const float sy =
        wh > 0 ? static_cast<float>(engine::Screen::height()) / static_cast<float>(wh) : 1.0f;
    return {(static_cast<float>(x) + 0.5f) * sx,
            static_cast<float>(engine::Screen::height()) - (static_cast<float>(y) + 0.5f) * sy};
  }

  // The backend only reports the new size: the game refits itself on engine::Screen's notice.
  void Refit() {
    const int w = surface_->DrawableWidth();
    const int h = surface_->DrawableHeight();
    // An empty or unchanged size is dropped, so it neither reaches the engine nor restarts the
    // prewarm delay.
    if (w <= 0 || h <= 0 || (w == engine::Screen::width() && h == engine::Screen::height())) return;
    engine::Screen::Set(w, h);
    // Each new size restarts the wait, so a drag holds the prewarm off until the size has rested
    // for 0.3 s.
    resizedAt_ = Clock::now();
  }

  void Draw() {
    // A minimised window is drawn only for a screenshot, which needs a filled back buffer.
    if (minimised_ && !wantShot_) return;
    if (!runtime_) return;
    uikit::Root& root = uikit::Root::Main();
    // The first frame goes out without prewarming. After that a job starts whenever the UI scale
    // differs from the one last prewarmed; that value begins at 0, so the first real scale counts
    // as a change.
    if (drawn_ > 0 && root.ContentScale() != prewarmedScale_ &&
        SecondsSince(resizedAt_) >= kPrewarmAfterResize) {
      StartPrewarm(root.ContentScale());
    }
    ContinuePrewarm();
    frame_->Draw(runtime_->scene(), &root, surface_->DrawableWidth(), surface_->DrawableHeight(),
                 engine::Time::deltaTime());
    drew_ = true;
    ++drawn_;
  }

  // Every loaded panel package's texts at this scale, from the frame after the first on
  // (start-up stays quick; later screens show without a stall), a few components a frame so
  // no frame waits long for it.
  void StartPrewarm(float scale) {
    // Noted at the start of the job, not at its end; otherwise Draw would begin the job afresh on
    // every frame.
    prewarmedScale_ = scale;
    // Replaces a job still running for an earlier scale, whose remaining work is no longer wanted.
    prewarm_.emplace();
    prewarm_->scale = scale;
    for (const std::string& name : PanelManager::Instance().packges) {
      if (const uikit::Package* package = uikit::Packages::Get(name)) {
        for (std::string& component : package->ComponentNames())
          prewarm_->left.emplace_back(name, std::move(component));
      }
    }
    std::reverse(prewarm_->left.begin(), prewarm_->left.end());  // taken from the back
  }

  void ContinuePrewarm() {
    if (!prewarm_) return;
    const Clock::time_point start = Clock::now();
    // The budget is checked between components. One that takes 10 ms is still finished and
    // overruns the 4 ms; the rest wait for the next frame.
    while (!prewarm_->left.empty() && SecondsSince(start) < kPrewarmBudget) {
      // Moved out first, because pop_back destroys the entry.
      const auto [packageName, component] = std::move(prewarm_->left.back());
      prewarm_->left.pop_back();
      // Looked up by name again, since the job lasts several frames and keeps no package pointers.
      // A package that is gone is skipped.
      if (const uikit::Package* package = uikit::Packages::Get(packageName))
        prewarm_->glyphs += frame_->PrewarmComponent(*package, component, prewarm_->scale);
    }
    // Adds up only the time spent working, not the time between frames.
    prewarm_->seconds += SecondsSince(start);
    ++prewarm_->frames;
    if (!prewarm_->left.empty()) return;
    if (prewarm_->glyphs > 0)
      platform::Log::Info("window: " + std::to_string(prewarm_->glyphs) +
                          " glyphs prewarmed at scale " +
                          platform::FormatTwoDecimals(prewarm_->scale) + " in " +
                          std::to_string(static_cast<int>(prewarm_->seconds * 1000)) + " ms over " +
                          std::to_string(prewarm_->frames) + " frames");
    // Ends the job. prewarmedScale_ keeps its value, so the same scale is not done again.
    prewarm_.reset();
  }

  // One run of glyph prewarming, spread over several frames. The last three members only feed the
  // closing log line.
  struct PrewarmJob {
    float scale = 0.0f;
    std::vector<std::pair<std::string, std::string>> left;  // package, component
    int glyphs = 0;
    double seconds = 0.0;
    int frames = 0;
  };

  WindowSettings settings_;
  // Declared before frame_, so that even without the explicit destructor the renderer would be
  // destroyed first.
  std::unique_ptr<render::Surface> surface_;
  std::unique_ptr<render::FrameRenderer> frame_;
  Uint32 windowId_ = 0;
  engine::Runtime* runtime_ = nullptr;
  int pumpPhase_ = 0;
  int drawPhase_ = 0;
  bool minimised_ = false;
  bool focused_ = true;
  bool paused_ = false;
  bool wantShot_ = false;
  bool drew_ = false;
  int drawn_ = 0;
  // Scale of the prewarm last started, whether or not it finished.
  float prewarmedScale_ = 0.0f;
  std::optional<PrewarmJob> prewarm_;
  Clock::time_point resizedAt_{};
  // Empty when there is no frame to measure from: at first, after Attach and after a paused frame.
  std::optional<Clock::time_point> lastFrame_;
  // Deadline Pace sleeps towards; empty when a new schedule is to start.
  std::optional<Clock::time_point> nextFrameAt_;
  double firstFrameSeconds_ = -1.0;
};

// The usable area of the display the window opens on.
std::optional<WindowSize> UsableDesktop() {
  SDL_Rect r;
  // An empty rectangle counts as a failure too, so callers get a positive size or none.
  if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) return std::nullopt;
  return WindowSize{r.w, r.h};
}

// SDL returns a null driver name when video is not initialised, and strcmp must not see it.
bool IsWindowlessDriver(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

// The tighter side decides. A usable area of 1920 x 1040 leaves 992 rows, 992 / 1334 is about
// 0.744, and the window becomes 558 x 992.
WindowSize FitDesignWindow(int usableWidth, int usableHeight) {
  const double fit =
      std::min({1.0, static_cast<double>(usableWidth) / kDesignWidth,
                static_cast<double>(usableHeight - kDecorationHeight) / kDesignHeight});
  // Keeps the size positive when the usable height is less than the decoration: the smallest
  // result is 75 x 133.
  const double scale = std::max(fit, 0.1);
  return {static_cast<int>(std::lround(kDesignWidth * scale)),
          static_cast<int>(std::lround(kDesignHeight * scale))};
}

// Looks for the names as case-sensitive substrings, since they stand among version text in the
// description.
bool IsSoftwareRenderer(const std::string& description) {
  for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
    if (description.find(name) != std::string::npos) return true;
  return false;
}

std::unique_ptr<WindowBackend> MakeWindowBackend(
    const std::vector<std::filesystem::path>& assetRoots, const WindowSettings& settings,
    std::string& error) {
  // SDL counts subsystem references. This one keeps video up for the desktop query, before any
  // surface exists, and each way out below gives it back.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no video: ") + SDL_GetError();
    return nullptr;
  }
  try {
    render::SurfaceOptions options;
    options.title = "解绳子";
    options.resizable = true;
    options.visible = settings.visible;
    options.vsync = settings.vsync;
    WindowSize size{settings.width, settings.height};
    // One missing side is enough to derive both: 400 x 0 does not keep the 400.
    if (size.width <= 0 || size.height <= 0) {
      const std::optional<WindowSize> desktop = UsableDesktop();
      size = desktop ? FitDesignWindow(desktop->width, desktop->height)
                     : WindowSize{kDesignWidth, kDesignHeight};
    }
    options.width = size.width;
    options.height = size.height;
    // A plain surface first tells what draws; only a GPU gets the multisampled one.
    auto surface = render::Surface::Create(options);
    if (settings.samples > 0) {
      if (settings.samplesInSoftware || !IsSoftwareRenderer(surface->Description())) {
        // The plain window goes before its multisampled successor opens, so the two do not exist
        // together.
        surface.reset();
        options.samples = settings.samples;
        surface = render::Surface::Create(options);
      } else {
        platform::Log::Info("window: " + surface->Description() +
                            " draws in software; no multisampling (it would shade every pixel " +
                            std::to_string(settings.samples) + " times)");
      }
    }
    SDL_SetWindowMinimumSize(surface->Window(), 150, 267);
    auto backend = std::make_unique<SdlWindowBackend>(std::move(surface), settings, assetRoots);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the surface holds its own reference
    return backend;
  } catch (const std::exception& e) {
    // Gives back the reference taken at the top; the normal path has not yet done so when
    // something throws.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = e.what();
    return nullptr;
  }
}

// Opens a small hidden window just to learn whether that works; it closes again when the function
// returns.
bool ProbeWindow(std::string& error) {
  try {
    render::SurfaceOptions options;
    options.visible = false;
    options.width = 64;
    options.height = 64;
    auto surface = render::Surface::Create(options);
    // These drivers can create a surface with no display behind it, so a successful Create alone
    // does not prove that a window can be seen.
    if (IsWindowlessDriver(SDL_GetCurrentVideoDriver())) {
      error = std::string("SDL's ") + SDL_GetCurrentVideoDriver() + " video driver shows no window";
      return false;
    }
    return surface != nullptr;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace app
