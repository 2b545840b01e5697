// render::Renderer: draws a frame on the current GLES 3.0 context (see Surface): the scene
// pass (lit meshes, rope tubes rebuilt from their points, particle bursts) with depth, then
// the UI pass over it in the draw list's batches. It owns the GPU side of meshes, pictures
// and glyph pages; glyph pages are uploaded only where the atlas changed. The renderer must
// be destroyed while its context is still current. ReadPixels reads the back buffer, so a
// screenshot is taken after drawing and before Present.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/render/GlyphAtlas.h"
#include "platform/render/Image.h"
#include "platform/render/MeshData.h"
#include "platform/render/SceneFrame.h"
#include "platform/render/UiDrawList.h"

namespace render {

struct FrameStats {
  int drawCalls = 0;
  int triangles = 0;
  int glyphUploads = 0;  // glyph page uploads this frame
};

class Renderer {
 public:
  // Throws std::runtime_error when a shader does not build (with GL's log).
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  MeshId CreateMesh(const MeshData& mesh);
  // From separate arrays (a missing or short normal array gives +y normals; surface
  // coordinates are optional, see MeshVertex).
  MeshId CreateMesh(std::span<const glm::vec3> positions, std::span<const glm::vec3> normals,
                    std::span<const std::uint32_t> indices,
                    std::span<const glm::vec3> surface = {});
  // Rewrites a mesh in place (a rope's tube every frame), reusing its buffers when they fit.
  void UpdateMesh(MeshId mesh, std::span<const glm::vec3> positions,
                  std::span<const glm::vec3> normals, std::span<const std::uint32_t> indices,
                  std::span<const glm::vec3> surface = {});
  void DestroyMesh(MeshId mesh);
  int MeshCount() const;
  TextureId CreateTexture(const Image& image);
  void DestroyTexture(TextureId texture);

  // Viewport of width x height pixels; clears to the scene's clear colour (or `clear`).
  void BeginFrame(int width, int height, Color clear = Color::Hex(0x000000));
  // Optional, before BeginFrame: draws what the scene's pass needs from other targets (the
  // board's occlusion map) ahead of the frame; DrawScene of the same frame then uses it.
  void PrepareScene(const SceneFrame& scene);
  void DrawScene(const SceneFrame& scene);
  void DrawUi(const UiDrawList& list);
  // Waits for drawing to finish and reads the back buffer, top row first.
  Image ReadPixels() const;
  // Waits until the GPU has finished the frame (benchmarks time whole frames with it).
  void Finish() const;
  // GL errors raised since the last call ("GL_INVALID_OPERATION ..."), empty when none:
  // tests assert that a frame raises none.
  std::string TakeGlErrors() const;

  const FrameStats& Stats() const { return stats_; }

 private:
  // The floor's occlusion map for this frame; false when no mesh receives shadows.
  bool DrawOcclusion(const SceneFrame& scene, glm::vec3 lightDir);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  FrameStats stats_;
  const SceneFrame* prepared_ = nullptr;
  bool preparedShadows_ = false;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace render
