/*
 * Opens an SDL window with an OpenGL ES 3.0 context and owns both until destruction. Create asks
 * Make for the requested multisampling and, if that throws or no samples are granted, settles for
 * drawing without it. Make fills one Surface step by step, and the destructor releases the handles
 * it holds. Samples and Description ask whichever context is current, so with several surfaces
 * MakeCurrent has to come first.
 */
#include "platform/render/Surface.h"

#include <SDL.h>

#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/render/Gl.h"

namespace render {

std::unique_ptr<Surface> Surface::Create(const SurfaceOptions& options) {
  // With no samples asked for there is nothing to fall back to, so a failure goes straight to the
  // caller.
  if (options.samples <= 0) return Make(options);
  try {
    auto surface = Make(options);
    // A driver may grant the context yet give no samples, so the real count is read back; that
    // surface is kept, not built again.
    if (surface->Samples() > 0) return surface;
    platform::Log::Warning("render: no multisampling here; drawing without it");
    return surface;
  } catch (const std::runtime_error& e) {
    // No multisampled window or context on this display: the plain one still draws.
    platform::Log::Warning(std::string("render: ") + std::to_string(options.samples) +
                           "x multisampling refused (" + e.what() + "); drawing without it");
  }
  SurfaceOptions plain = options;
  plain.samples = 0;
  // A throw from this second attempt is outside the try and reaches the caller.
  return Make(plain);
}

int Surface::Samples() const {
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  return samples;
}

std::unique_ptr<Surface> Surface::Make(const SurfaceOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw std::runtime_error(std::string("render: no video: ") + SDL_GetError());
  }
  std::unique_ptr<Surface> surface(new Surface());
  // SDL reads these attributes when it creates the window and context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, options.samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, options.samples > 0 ? options.samples : 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  surface->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (!surface->window_) {
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("render: cannot open a window: " + reason);
  }
  surface->context_ = SDL_GL_CreateContext(surface->window_);
  if (!surface->context_) {
    // The destructor closes the window and stops video.
    throw std::runtime_error(std::string("render: no OpenGL ES 3.0 context: ") + SDL_GetError());
  }
  SDL_GL_MakeCurrent(surface->window_, static_cast<SDL_GLContext>(surface->context_));
  // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent.
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  return surface;
}

Surface::~Surface() {
  // The context goes before the window it was made for.
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Surface::DrawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Surface::DrawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Surface::Present() {
  SDL_GL_SwapWindow(window_);
}

void Surface::MakeCurrent() {
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

std::string Surface::Description() const {
  auto str = [](GLenum name) {
    // glGetString gives null without a current context, and a std::string cannot be built from
    // null.
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return std::string(s ? s : "?");
  };
  return str(GL_VERSION) + " | " + str(GL_RENDERER);
}

}  // namespace render
