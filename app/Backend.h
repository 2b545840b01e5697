// app::Backend: what the game runs on: the screen it lays out for, how a frame is driven, the
// input it pumps and what it draws, and the audio it plays through. The headless backend has
// a 750 x 1334 screen, fixed 1/60 s frames and silent audio; the window backend (an SDL
// window with the GLES renderer) pumps SDL events into engine::Input in the input phase,
// draws in the render phase and drives frames by measured time.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace audio {
class AudioPlayer;
}
namespace engine {
class Runtime;
}

namespace app {

class Backend {
 public:
  Backend() = default;
  virtual ~Backend() = default;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  virtual const char* Name() const = 0;
  // Sets engine::Screen before the game scene wakes.
  virtual void ApplyScreen() = 0;
  // Called with each new runtime (at start and at every restart) to add the backend's phase
  // callbacks, and before that runtime goes.
  virtual void Attach(engine::Runtime& runtime) = 0;
  virtual void Detach(engine::Runtime& runtime) = 0;
  // One frame of the runtime.
  virtual void Frame(engine::Runtime& runtime) = 0;
  // One frame of the runtime whose picture is written to `png` (read before it is presented).
  // A backend without a window draws it offscreen, with the font from `assetRoots`. False,
  // with the reason logged, when no picture could be written.
  virtual bool FrameWithScreenshot(engine::Runtime& runtime, const std::filesystem::path& png,
                                   const std::vector<std::filesystem::path>& assetRoots) = 0;
  // The audio player the game's sounds go through; clipDirs in order of preference.
  virtual std::unique_ptr<audio::AudioPlayer> MakeAudio(
      const std::vector<std::filesystem::path>& clipDirs) = 0;
};

// A screen of width x height pixels (the 750 x 1334 design size by default).
std::unique_ptr<Backend> MakeHeadlessBackend(int width = 750, int height = 1334);
// Whether a window can be opened here: a display (not SDL's offscreen driver) and a GLES 3.0
// context. The window backend itself is in app/WindowBackend.h.
bool ProbeWindow(std::string& error);

}  // namespace app
