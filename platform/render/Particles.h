// render::EvaluateEmitter: the particles of one emitter (engine::EmitterSettings) alive `age`
// seconds after it started, in the emitter's own frame (scene units; gravity kept apart, since
// it pulls down in the world whatever the emitter's rotation). A particle is a function of
// the emitter, its index and the seed, so an effect keeps no particle state and the same
// effect looks the same at the same age every run.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/ParticleEmitter.h"
#include "platform/render/Color.h"

namespace render {

struct Particle {
  glm::vec3 position{0.0f};  // emitter frame, without the fall
  glm::vec3 velocity{0.0f};  // emitter frame, without the fall's speed
  float fall = 0.0f;         // how far gravity has pulled it (along world up; negative falls)
  float fallSpeed = 0.0f;
  float size = 0.0f;
  float rotation = 0.0f;  // degrees
  Color color;
};

// A number in [0, 1) from a key, the same on every platform (effects' per-particle draws).
float Hash01(std::uint32_t key);

// Appends to `out`; at most settings.maxParticles, the youngest kept.
void EvaluateEmitter(const engine::EmitterSettings& settings, float age, std::uint32_t seed,
                     std::vector<Particle>& out);

}  // namespace render
