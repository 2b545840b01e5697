// app::WindowBackend: the game in an SDL window with the GLES 3.0 renderer. The window is
// portrait at the 750 x 1334 design aspect, as large as fits the desktop's usable area (never
// above the design size), and resizable: every size change resets engine::Screen, the UI
// root and the camera's field of view and board fit the way MainGame does at start-up, so a
// taller window sees more. The mouse is the pointer; Escape and the Android Back key are
// Back; minimising or losing focus pauses (the game checkpoints its save), restoring or
// regaining focus resumes; closing the window quits. Frames run on measured time, paced by
// vsync and, where the driver does not block, by the engine's target frame rate.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Backend.h"

struct SDL_Window;

namespace app {

struct WindowSettings {
  // 0 x 0: the design aspect fitted to the desktop. Other sizes are taken as they are.
  int width = 0;
  int height = 0;
  bool visible = true;
  bool vsync = true;
  // Sleep out the rest of a frame the swap did not wait for (off for benchmarks, and in a
  // browser, whose frame callback does the pacing).
  bool pace = true;
  // How long a paused window waits for its next event in a frame; 0 where the caller's loop
  // must never block (a browser's frame callback).
  int pausedWaitMs = 100;
  // The SDL_mixer player (silent when no device opens); off: always silent.
  bool audio = true;
  // Multisampled edges where the display gives them, else none (the surface falls back). A
  // software rasteriser (llvmpipe) shades every sample, so there it is off unless asked for.
  int samples = 4;
  bool samplesInSoftware = false;
};

// A GL renderer string of a software rasteriser ("... llvmpipe ...").
bool IsSoftwareRenderer(const std::string& description);

// Portrait size at the design aspect fitting a usable desktop area of usableW x usableH:
// the design size where it fits, else scaled down (room left for the title bar).
struct WindowSize {
  int width;
  int height;
  bool operator==(const WindowSize&) const = default;
};
WindowSize FitDesignWindow(int usableWidth, int usableHeight);

class WindowBackend : public Backend {
 public:
  virtual SDL_Window* Window() const = 0;
  // The GL version and renderer ("OpenGL ES 3.2 Mesa ... | llvmpipe ...").
  virtual std::string Description() const = 0;
  // Seconds from the start of the process to this backend's first presented frame; negative
  // before one was presented.
  virtual double SecondsToFirstFrame() const = 0;
  virtual bool Paused() const = 0;
};

// The window backend, or nullptr with the reason in `error` (no display, no GLES 3.0).
// `assetRoots` are where the renderer looks for the font.
std::unique_ptr<WindowBackend> MakeWindowBackend(
    const std::vector<std::filesystem::path>& assetRoots, const WindowSettings& settings,
    std::string& error);

}  // namespace app
