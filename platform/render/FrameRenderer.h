// render::FrameRenderer: the whole picture of a game frame on the current GLES 3.0 context:
// the engine scene through its main camera, anything extra the scene providers add (effect
// bursts), then the UI tree over it. It owns the renderer, the glyph atlas with the game's
// font (found in the asset roots, the build's generated assets first) and the adapters.
//
// Screenshots read the back buffer after Draw and before the surface is presented.
// RenderToPng does one whole headless frame into a PNG, the entry point of screenshot tests.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/EngineSceneRenderer.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneFrame.h"
#include "platform/render/UiDrawList.h"
#include "platform/render/UiTreeRenderer.h"

namespace engine {
class Scene;
}
namespace uikit {
class Object;
class Package;
class Root;
}  // namespace uikit

namespace render {

class FrameRenderer {
 public:
  using SceneProvider = std::function<void(SceneFrame&)>;

  // Throws std::runtime_error when no font can be opened at all.
  explicit FrameRenderer(std::span<const std::filesystem::path> assetRoots);
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Draws the frame into the back buffer; either part may be absent. `deltaSeconds` is the
  // time since the last frame (effect bursts age by it).
  void Draw(const engine::Scene* scene, const uikit::Root* ui, int width, int height,
            float deltaSeconds = 1.0f / 60.0f);
  Image Capture() const { return renderer_->ReadPixels(); }
  bool CaptureTo(const std::filesystem::path& png) const { return WritePng(Capture(), png); }

  // Called every Draw after the scene is collected, in the order added.
  void AddSceneProvider(SceneProvider provider) { providers_.push_back(std::move(provider)); }

  // Characters code writes into text fields at run time (amounts, levels, days, counts).
  static constexpr std::string_view kRuntimeCharacters = " 0123456789.:/%+-x元第关天次个";

  // Rasterise ahead of showing: a tree's texts, every component of a package (with `extra`
  // in every text style it uses and the game code's texts in its named fields' styles), or
  // plain texts at pixel sizes. Each returns how many glyphs were new.
  int PrewarmUi(const uikit::Object& tree, float scale);
  int PrewarmPackage(const uikit::Package& package, float scale,
                     std::string_view extra = kRuntimeCharacters);
  // One component of a package, for a prewarm spread over frames.
  int PrewarmComponent(const uikit::Package& package, const std::string& name, float scale,
                       std::string_view extra = kRuntimeCharacters);
  int PrewarmTexts(std::span<const std::string> texts, std::span<const int> pixelSizes);

  Renderer& GetRenderer() { return *renderer_; }
  GlyphAtlas& Atlas() { return atlas_; }
  const CodeTexts& GameCodeTexts() const { return codeTexts_; }
  const std::filesystem::path& FontFile() const { return fontFile_; }
  const FrameStats& Stats() const { return renderer_->Stats(); }

 private:
  std::unique_ptr<Renderer> renderer_;
  GlyphAtlas atlas_;
  std::filesystem::path fontFile_;
  CodeTexts codeTexts_;
  EngineSceneRenderer scene_;
  UiTreeRenderer ui_;
  SceneFrame frame_;
  UiDrawList list_;
  std::vector<SceneProvider> providers_;
};

// One headless frame (SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise) of the
// scene and the UI at width x height, written to `png`. False, with the reason logged, when
// no surface can be made or the file cannot be written.
bool RenderToPng(const engine::Scene* scene, const uikit::Root* ui, int width, int height,
                 const std::filesystem::path& png,
                 std::span<const std::filesystem::path> assetRoots);

}  // namespace render
