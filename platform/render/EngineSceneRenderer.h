// render::EngineSceneRenderer: turns an engine scene into a SceneFrame each frame. It looks
// through the scene's main camera (the enabled camera tagged "MainCamera", else the first
// enabled one) at the target's aspect, and draws every enabled MeshRenderer of an active
// object with its world matrix, its material's colour and emission. Meshes are uploaded on
// first sight and again whenever their renderer's revision changes (a rope's tube rewritten
// each frame); meshes no longer drawn are released.
//
// A mesh renderer whose material has the pattern "burst" is an effect: it draws as a short
// particle burst in its material's colour from its object's position (scaled by the object's
// scale), starting when the object appears (is spawned or shown again).
//
// Particle emitters (engine::ParticleEmitter) start the same way. Those of an object that a
// UI holder shows (a pooled effect inside a window) are drawn by DrawHeld into the UI, one
// scene unit to kUiUnit pixels; the others go into the frame by AddParticles.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <vector>

#include "platform/render/Particles.h"
#include "platform/render/SceneFrame.h"

namespace engine {
class GameObject;
class MeshRenderer;
class ParticleEmitter;
class Scene;
struct Mesh;
}  // namespace engine

namespace render {

class Renderer;
class UiDrawList;

class EngineSceneRenderer {
 public:
  explicit EngineSceneRenderer(Renderer& renderer);
  ~EngineSceneRenderer();
  EngineSceneRenderer(const EngineSceneRenderer&) = delete;
  EngineSceneRenderer& operator=(const EngineSceneRenderer&) = delete;

  // Clears `frame` and fills it from the scene for a width x height target. Without a
  // camera the frame has no camera and draws nothing but its clear colour.
  // Returns whether a camera was found.
  // `deltaSeconds` ages running bursts.
  bool Collect(const engine::Scene& scene, int width, int height, SceneFrame& frame,
               float deltaSeconds = 1.0f / 60.0f);
  size_t MeshCount() const { return meshes_.size(); }

  static constexpr float kUiUnit = 100.0f;
  // Draws the emitters of the object whose transform is `heldId` (or of its children) centred
  // in a w x h box of the list's current space, and marks them as drawn. After Collect.
  void DrawHeld(std::uint64_t heldId, float w, float h, UiDrawList& list);
  // Forgets this frame's emitters (a frame drawn without a scene must not reach old ones).
  void ClearEmitters() { emitters_.clear(); }
  // Adds the particles of this frame's emitters that no UI holder drew.
  void AddParticles(SceneFrame& frame);

 private:
  struct Uploaded {
    std::weak_ptr<engine::Mesh> source;
    std::uint64_t revision = 0;
    MeshId id = 0;
    int seen = 0;
  };
  struct Burst {
    float age = 0.0f;
    int seen = 0;
    std::uint32_t seed = 0;
  };
  void Walk(const engine::GameObject& object, SceneFrame& frame);
  void AddBurst(const engine::MeshRenderer& renderer, SceneFrame& frame);
  void AddEmitter(const engine::ParticleEmitter& emitter);
  Burst& Age(const void* key);
  struct Emitter {
    const engine::ParticleEmitter* component;
    std::uint64_t owner, ownerParent;  // transforms, to match a UI holder's id
    glm::mat4 model;
    float scale;
    float age;
    std::uint32_t seed;
    bool drawn;
  };
  std::vector<Emitter> emitters_;
  std::vector<Particle> scratch_;

  Renderer& renderer_;
  std::unordered_map<const engine::Mesh*, Uploaded> meshes_;
  std::unordered_map<const void*, Burst> bursts_;
  std::uint32_t burstsStarted_ = 0;
  float delta_ = 0.0f;
  int frame_ = 0;
};

}  // namespace render
