/*
 * Composes one picture from an engine scene and a UI tree, and fills the glyph atlas ahead of
 * time. Draw first gathers everything on the CPU side (scene, then UI, then leftover particles and
 * providers) and only then draws, scene below UI. The scene and UI adapters are linked by a
 * callback through which the UI draws effects held in its windows, which is why the gathering
 * order matters. RenderToPng wraps the same path in a hidden surface of its own and restores the
 * caller's GL context.
 */
#include "platform/render/FrameRenderer.h"

#include <SDL.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/render/Font.h"
#include "platform/render/Surface.h"
#include "platform/uikit/Package.h"
#include "platform/uikit/Root.h"

namespace render {

namespace {

constexpr std::string_view kCodeTextsFile = "code-texts.txt";
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The fallback path is returned without checking that it exists; if it cannot be opened,
// Font::Load throws out of the constructor.
std::filesystem::path LocateFont(std::span<const std::filesystem::path> roots) {
  if (auto found = FindFontFile(roots)) return *found;
  std::string searched;
  for (const auto& r : roots)
    searched += " " + (r / "Fonts").string();
  // Text must show even from a tree whose font step did not run; say loudly that it is wrong.
  platform::Log::Error("render: the game font " + std::string(kGameFontFile) +
                       " is not in the assets (searched" + searched + "); using " + kSystemFont);
  return kSystemFont;
}

}  // namespace

// Members are built in the order the header declares them: the renderer and atlas come before the
// adapters and draw list that refer to them, and are destroyed after them. Keep that order when
// adding members.
FrameRenderer::FrameRenderer(std::span<const std::filesystem::path> assetRoots)
    : renderer_(std::make_unique<Renderer>()),
      fontFile_(LocateFont(assetRoots)),
      scene_(*renderer_),
      ui_(renderer_.get()),
      list_(atlas_) {
  // The callback holds `this`, which stays valid because the class cannot be copied or moved.
  ui_.SetHeldDrawer([this](std::uint64_t id, float w, float h, UiDrawList& list) {
    scene_.DrawHeld(id, w, h, list);
  });
  // The first font added gets id 0, the id PrewarmTexts passes to the atlas.
  atlas_.AddFont(Font::Load(fontFile_));
  if (auto file = FindFontFile(assetRoots, kCodeTextsFile)) codeTexts_ = CodeTexts::Load(*file);
  // Without it, texts the code writes are rasterised when first shown: a stall, not a fault.
  if (codeTexts_.characters.empty())
    platform::Log::Warning("render: no " + std::string(kCodeTextsFile) +
                           " in the assets; the game code's texts are not prewarmed");
}

void FrameRenderer::Draw(const engine::Scene* scene, const uikit::Root* ui, int width, int height,
                         float deltaSeconds) {
  frame_.Clear();
  bool haveCamera = false;
  if (scene) {
    haveCamera = scene_.Collect(*scene, width, height, frame_, deltaSeconds);
  } else {
    scene_.ClearEmitters();
  }
  // The UI first: effects it shows in its holders are not drawn again in the scene.
  if (ui) ui_.Record(*ui, list_);
  // Without a camera the providers are not called and no scene is drawn, but the target is still
  // begun with the frame's clear colour and the UI still appears.
  if (haveCamera) {
    scene_.AddParticles(frame_);
    for (auto& provider : providers_)
      provider(frame_);
  }
  if (haveCamera) renderer_->PrepareScene(frame_);
  renderer_->BeginFrame(width, height, frame_.clearColor);
  if (haveCamera) renderer_->DrawScene(frame_);
  if (ui) renderer_->DrawUi(list_);
}

int FrameRenderer::PrewarmUi(const uikit::Object& tree, float scale) {
  return ui_.Prewarm(tree, atlas_, scale, {}, &codeTexts_);
}

int FrameRenderer::PrewarmPackage(const uikit::Package& package, float scale,
                                  std::string_view extra) {
  int added = 0;
  for (const std::string& name : package.ComponentNames())
    added += PrewarmComponent(package, name, scale, extra);
  return added;
}

// The component is created only to walk its texts and is dropped on return; the glyphs stay in the
// atlas. A name that yields no object counts as 0.
int FrameRenderer::PrewarmComponent(const uikit::Package& package, const std::string& name,
                                    float scale, std::string_view extra) {
  auto object = package.CreateObject(name);
  return object ? ui_.Prewarm(*object, atlas_, scale, extra, &codeTexts_) : 0;
}

int FrameRenderer::PrewarmTexts(std::span<const std::string> texts,
                                std::span<const int> pixelSizes) {
  int added = 0;
  for (int size : pixelSizes)
    added += atlas_.Prewarm(0, size, texts);
  return added;
}

bool RenderToPng(const engine::Scene* scene, const uikit::Root* ui, int width, int height,
                 const std::filesystem::path& png,
                 std::span<const std::filesystem::path> assetRoots) {
  // Headless unless the caller chose a video driver.
  if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // A caller drawing elsewhere (the game's window) gets its context back afterwards.
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  // Declared outside the try block, so it runs after the temporary surface is gone, on success and
  // on failure alike. With no previous window or context it does nothing.
  struct Restore {
    SDL_Window* window;
    SDL_GLContext context;
    ~Restore() {
      if (window && context) SDL_GL_MakeCurrent(window, context);
    }
  } restore{previousWindow, previousContext};
  try {
    SurfaceOptions options;
    options.width = width;
    options.height = height;
    options.visible = false;
    options.vsync = false;
    auto surface = Surface::Create(options);
    bool ok = false;
    {
      // The inner block destroys the renderer while the surface, and with it the GL context, still
      // exists.
      FrameRenderer frame(assetRoots);
      if (ui) frame.PrewarmUi(*ui, ui->ContentScale());
      frame.Draw(scene, ui, surface->DrawableWidth(), surface->DrawableHeight());
      ok = frame.CaptureTo(png);
    }
    return ok;
  } catch (const std::exception& e) {
    platform::Log::Error(std::string("render: no screenshot: ") + e.what());
    return false;
  }
}

}  // namespace render
