// render::Surface: an SDL window with an OpenGL ES 3.0 context current on the calling thread,
// the one drawing target of the renderer on every platform. It works with SDL's offscreen
// video driver (EGL, no display: tests and screenshots) and in a real window (x11, Wayland).
// Creating a surface starts SDL's video subsystem and destroying it stops it again.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace render {

struct SurfaceOptions {
  std::string title = "ropegame";
  int width = 750;  // window size in screen units; the drawable may be larger (high DPI)
  int height = 1334;
  bool visible = true;
  bool resizable = false;
  bool vsync = true;
  // Multisampling; 0 keeps screenshots exact. Where the display or driver refuses it, the
  // surface is made without it (logged), so asking never fails a start.
  int samples = 0;
};

class Surface {
 public:
  // Throws std::runtime_error with SDL's reason when no GLES 3.0 context can be made.
  static std::unique_ptr<Surface> Create(const SurfaceOptions& options);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // The samples per pixel the context gives (0 without multisampling).
  int Samples() const;
  int DrawableWidth() const;
  int DrawableHeight() const;
  void Present();
  // Makes this surface's context current again (after another surface was used).
  void MakeCurrent();
  SDL_Window* Window() const { return window_; }
  // "OpenGL ES 3.2 Mesa ... | llvmpipe ..." for logs and bug reports.
  std::string Description() const;

 private:
  Surface() = default;
  static std::unique_ptr<Surface> Make(const SurfaceOptions& options);
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace render
