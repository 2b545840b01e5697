/*
 * Translates an engine scene into the renderer's draw data once per frame. Collect chooses the
 * camera and walks the active objects, writing mesh and burst draws to the frame and setting
 * particle emitters aside. DrawHeld then paints the emitters of one UI holder into a UI list, and
 * AddParticles sends those still undrawn to the scene, so holders must be drawn before it to claim
 * theirs. Uploaded meshes and burst ages persist between frames, keyed by address, and the frame
 * counter shows which are still in use.
 */
#include "platform/render/EngineSceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/ParticleEmitter.h"
#include "platform/engine/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/render/UiDrawList.h"

namespace render {

namespace {

Color ToColor(const glm::vec4& c) {
  return {c.r, c.g, c.b, c.a};
}

// A usable camera with the tag wins wherever it stands in the list; otherwise the first usable one
// is taken, and null means there is none.
const engine::Camera* MainCamera(const engine::Scene& scene) {
  const engine::Camera* first = nullptr;
  for (const engine::Camera* c : scene.cameras()) {
    if (!c->enabled() || c->IsDestroyed() || c->gameObject().IsDestroyed() ||
        !c->gameObject().activeInHierarchy()) {
      continue;
    }
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

}  // namespace

EngineSceneRenderer::EngineSceneRenderer(Renderer& renderer) : renderer_(renderer) {}

// Buffers are released through the renderer held by reference, so the renderer must outlive this
// object.
EngineSceneRenderer::~EngineSceneRenderer() {
  for (auto& [mesh, uploaded] : meshes_)
    renderer_.DestroyMesh(uploaded.id);
}

bool EngineSceneRenderer::Collect(const engine::Scene& scene, int width, int height,
                                  SceneFrame& frame, float deltaSeconds) {
  frame.Clear();
  emitters_.clear();
  ++frame_;
  // A negative step counts as zero, so burst ages cannot run backwards.
  delta_ = std::max(deltaSeconds, 0.0f);
  const engine::Camera* camera = MainCamera(scene);
  if (camera) {
    // Both sides are raised to at least 1, so a minimised window of 800x0 gives an aspect of 800
    // instead of a division by zero.
    const float aspect =
        static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
    frame.camera.view = camera->worldToCameraMatrix();
    frame.camera.projection = glm::perspective(glm::radians(camera->fieldOfView()), aspect,
                                               camera->nearClipPlane(), camera->farClipPlane());
    frame.camera.position = camera->transform().position();
    frame.clearColor = ToColor(camera->backgroundColor());
  }
  // The walk runs even without a camera, so that meshes stay marked as seen and bursts go on
  // ageing; only the mesh draws are dropped afterwards.
  for (int i = 0; i < scene.rootCount(); ++i)
    Walk(scene.GetRoot(i), frame);
  if (!camera) frame.meshes.clear();
  // Meshes not drawn for a while are gone (or hidden): release their buffers.
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // A live mesh last seen in frame 100 is released in frame 221, the first where the difference
    // exceeds 120. One whose owner has let it go is released at once.
    if (frame_ - it->second.seen > 120 || it->second.source.expired()) {
      renderer_.DestroyMesh(it->second.id);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = bursts_.begin(); it != bursts_.end();) {
    // One frame without being walked is enough to forget a burst, so hiding and showing its object
    // plays it again from the start.
    it = it->second.seen != frame_ ? bursts_.erase(it) : std::next(it);
  }
  return camera != nullptr;
}

// Gives the burst's running age, kept here by renderer address. With steps of 0.02 s the first
// three frames yield 0, 0.02 and 0.04: the frame of appearance adds no time.
EngineSceneRenderer::Burst& EngineSceneRenderer::Age(const void* key) {
  auto [it, isNew] = bursts_.try_emplace(key);
  Burst& b = it->second;
  if (isNew || b.seen != frame_ - 1) {
    // Appeared this frame: a new start (the seed counts starts, so runs repeat exactly).
    b = {0.0f, frame_, ++burstsStarted_ * 2654435761u};
  } else if (b.seen != frame_) {
    b.age += delta_;
    b.seen = frame_;
  }
  return b;
}

void EngineSceneRenderer::AddEmitter(const engine::ParticleEmitter& emitter) {
  const float span = emitter.settings.Span();
  // A negative span skips this test, so such an emitter is kept at any age.
  if (span >= 0.0f && emitter.age() > span) return;
  const engine::Transform& t = emitter.gameObject().transform();
  const glm::vec3 scale = t.lossyScale();
  const engine::Transform* parent = t.parent();
  // The two ids are the addresses of the emitter's own transform and its parent, which DrawHeld
  // compares with heldId. The component pointer is read again when drawing, so the emitter must
  // stay alive from Collect until then.
  emitters_.push_back({&emitter, reinterpret_cast<std::uintptr_t>(&t),
                       parent ? reinterpret_cast<std::uintptr_t>(parent) : 0,
                       t.localToWorldMatrix(),
                       std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)}),
                       emitter.age(), emitter.seed(), false});
}

// Evaluates each unclaimed emitter from its age and seed and places the particles in the world.
// Marking emitters as drawn makes a second call in the same frame add nothing.
void EngineSceneRenderer::AddParticles(SceneFrame& frame) {
  for (Emitter& e : emitters_) {
    if (e.drawn) continue;
    e.drawn = true;
    const engine::EmitterSettings& s = e.component->settings;
    scratch_.clear();
    EvaluateEmitter(s, e.age, e.seed, scratch_);
    // The 3x3 part leaves out the translation: velocities are directions, so they turn and scale
    // with the emitter but must not shift with its position.
    const glm::mat3 turn{e.model};
    for (const Particle& p : scratch_) {
      ParticleDraw d;
      // The fall is added after the model matrix, so it runs along the world's vertical however
      // the emitter is turned, and takes only its scale.
      d.position = glm::vec3(e.model * glm::vec4(p.position, 1.0f)) +
                   glm::vec3(0.0f, p.fall * e.scale, 0.0f);
      d.velocity = turn * p.velocity + glm::vec3(0.0f, p.fallSpeed * e.scale, 0.0f);
      d.size = p.size * e.scale;
      d.rotation = p.rotation;
      d.color = p.color;
      // The cast relies on both enums numbering the same sprites alike.
      d.sprite = static_cast<SpriteKind>(s.sprite);
      d.additive = s.blend == engine::ParticleBlend::Additive;
      frame.particles.push_back(d);
    }
  }
}

// Draws around the middle of a w by h box. An emitter belongs to the holder if it sits on the held
// transform or directly under it; deeper descendants do not match and are left for AddParticles.
void EngineSceneRenderer::DrawHeld(std::uint64_t heldId, float w, float h, UiDrawList& list) {
  for (Emitter& e : emitters_) {
    if (e.drawn || (e.owner != heldId && e.ownerParent != heldId)) continue;
    e.drawn = true;
    const engine::EmitterSettings& s = e.component->settings;
    scratch_.clear();
    EvaluateEmitter(s, e.age, e.seed, scratch_);
    const float unit = kUiUnit * e.scale;
    for (const Particle& p : scratch_) {
      // UI y runs down.
      const glm::vec2 at{w * 0.5f + p.position.x * unit, h * 0.5f - (p.position.y + p.fall) * unit};
      const float r = p.size * unit;
      // Fading to the same colour at zero alpha, not to transparent black, keeps the rim from
      // darkening in straight-alpha blending.
      const Color clear = p.color.WithAlpha(0.0f);
      if (s.sprite == engine::ParticleSprite::Round) {
        list.FillRadial({at.x - r, at.y - r, 2 * r, 2 * r}, p.color, clear, true);
        continue;
      }
      float degrees = p.rotation;
      float halfW = r, halfH = r * 0.6f;
      if (s.sprite == engine::ParticleSprite::Spark) {
        // Sparks point along their motion, with y negated for the UI. A velocity of (0, 2) without
        // fall speed becomes (0, -2), which gives -90 degrees and a half width of r * (1 + 2 *
        // 0.35) = 1.7r.
        const glm::vec2 v{p.velocity.x, -(p.velocity.y + p.fallSpeed)};
        degrees = glm::degrees(std::atan2(v.y, v.x));
        halfW = r * (1.0f + glm::length(v) * 0.35f);
        halfH = r;
      } else {
        // The half width swings between 0.2r and r as the rotation changes while the height stays
        // at 0.6r, so a flat piece seems to tumble without ever vanishing.
        halfW = r * (0.2f + 0.8f * std::abs(std::cos(glm::radians(p.rotation) * 1.7f)));
      }
      // The shape is drawn centred on the origin so that it turns about its own middle. Save and
      // Restore keep this transform from reaching the next particle.
      list.Save();
      list.Transform(Affine2::Translate(at.x, at.y) * Affine2::Rotate(degrees));
      if (s.sprite == engine::ParticleSprite::Spark) {
        list.FillRadial({-halfW, -halfH, 2 * halfW, 2 * halfH}, p.color, clear, true);
      } else {
        list.FillRect({-halfW, -halfH, 2 * halfW, 2 * halfH}, ShapeStyle{p.color});
      }
      list.Restore();
    }
  }
}

void EngineSceneRenderer::AddBurst(const engine::MeshRenderer& mr, SceneFrame& frame) {
  const Burst& b = Age(&mr);
  const engine::Transform& t = mr.gameObject().transform();
  const glm::vec3 scale = t.lossyScale();
  // The largest axis stands for the whole scale, so (1, -2, 0.5) gives 2. It multiplies size,
  // speed and gravity alike, which keeps the burst's proportions.
  const float k = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
  BurstDraw draw;
  draw.origin = t.position();
  draw.color = ToColor(mr.material().color);
  draw.age = b.age;
  draw.size *= k;
  draw.speed *= k;
  draw.gravity *= k;
  draw.seed = b.seed;
  frame.bursts.push_back(draw);
}

// Returning here skips the whole subtree, which is why testing activeSelf is enough: an inactive
// ancestor has already ended the walk.
void EngineSceneRenderer::Walk(const engine::GameObject& object, SceneFrame& frame) {
  if (!object.activeSelf() || object.IsDestroyed()) return;
  for (const auto& component : object.components()) {
    if (const auto* pe = dynamic_cast<const engine::ParticleEmitter*>(component.get())) {
      if (pe->enabled() && !pe->IsDestroyed()) AddEmitter(*pe);
      continue;
    }
    const auto* mr = dynamic_cast<const engine::MeshRenderer*>(component.get());
    if (!mr || !mr->enabled() || mr->IsDestroyed()) continue;
    if (mr->material().pattern == "burst") {
      AddBurst(*mr, frame);
      continue;
    }
    const std::shared_ptr<engine::Mesh>& mesh = mr->mesh();
    if (!mesh || mesh->indices.empty()) continue;
    // Keyed by mesh address, so renderers that share a mesh share one upload.
    auto [it, isNew] = meshes_.try_emplace(mesh.get());
    Uploaded& up = it->second;
    if (!isNew && up.source.lock() != mesh) {
      // Same address, another mesh: the old one died since the last frame.
      renderer_.DestroyMesh(up.id);
      up = {};
      // Sends the reset entry through the upload branch below, as if the address had not been met
      // before.
      isNew = true;
    }
    if (isNew) {
      up.source = mesh;
      up.revision = mr->meshRevision();
      up.id = renderer_.CreateMesh(mesh->vertices, mesh->normals, mesh->indices, mesh->surface);
    } else if (up.revision != mr->meshRevision()) {
      // A changed revision refills the existing buffers under the same id.
      up.revision = mr->meshRevision();
      renderer_.UpdateMesh(up.id, mesh->vertices, mesh->normals, mesh->indices, mesh->surface);
    }
    // Renews the entry's lease; without it the sweep in Collect would release a mesh that is still
    // being drawn.
    up.seen = frame_;
    const engine::Material& material = mr->material();
    MeshDraw draw;
    draw.mesh = up.id;
    draw.model = object.transform().localToWorldMatrix();
    draw.color = ToColor(material.color);
    draw.emission = ToColor(material.emissionColor);
    // An unrecognised pattern name falls back to None; "burst" does not get this far.
    draw.pattern = material.pattern == "stripes"   ? Pattern::Stripes
                   : material.pattern == "strands" ? Pattern::Strands
                   : material.pattern == "planks"  ? Pattern::Planks
                                                   : Pattern::None;
    draw.receivesShadows = mr->receiveShadows;
    frame.meshes.push_back(draw);
  }
  const engine::Transform& t = object.transform();
  for (int i = 0; i < t.childCount(); ++i)
    Walk(t.GetChild(i).gameObject(), frame);
}

}  // namespace render
