// engine::ParticleEmitter: one emitter of an effect, as authored data and a clock. It starts
// each time it is enabled (an effect spawned from the pool) and ages with the game's scaled
// time, so a picture taken at any frame shows the effect as the player sees it then. The
// renderer draws it (billboards from the object's position, in its rotation and scale): `count`
// particles at once, then `rate` a second for `duration` seconds (a duration of 0 keeps emitting
// while the object is shown). Each particle draws its life, speed, size and spin from the ranges
// and keeps them; it flies along `direction` within `spread` degrees, falls by `gravity`, slows by
// `drag`, and fades from `colorStart` to `colorEnd` while its size goes from `size.x` to `size.y`.
// An object may carry several. docs/effects.md describes the fields.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

enum class ParticleBlend { Alpha, Additive };
enum class ParticleSprite { Round, Spark, Confetti };
enum class EmitterShape { Point, Sphere, Box };

struct EmitterSettings {
  ParticleBlend blend = ParticleBlend::Additive;
  ParticleSprite sprite = ParticleSprite::Round;
  EmitterShape shape = EmitterShape::Point;
  glm::vec3 extent{0.0f};  // sphere: x is the radius; box: the full size
  int count = 20;
  float rate = 0.0f;
  float duration = 0.0f;
  float delay = 0.0f;
  int maxParticles = 400;
  glm::vec2 lifetime{0.6f, 1.0f};
  glm::vec2 speed{1.0f, 2.0f};
  glm::vec3 direction{0.0f, 1.0f, 0.0f};
  float spread = 180.0f;
  float gravity = 0.0f;
  float drag = 0.0f;
  glm::vec2 size{0.1f, 0.0f};
  glm::vec2 spin{0.0f, 0.0f};  // degrees a second
  glm::vec4 colorStart{1.0f};
  glm::vec4 colorEnd{1.0f, 1.0f, 1.0f, 0.0f};
  std::vector<glm::vec3> palette;  // each particle's colour is tinted by one of these
  float fadeIn = 0.0f;             // share of the life spent fading in

  // How long the emitter shows anything, -1 when it emits for as long as it is shown.
  float Span() const;
};

class ParticleEmitter : public Component {
 public:
  EmitterSettings settings;

  // Seconds since it started, and the seed of this start (starts are counted per object
  // name, so a run repeats exactly).
  float age() const { return age_; }
  std::uint32_t seed() const { return seed_; }

  // Fields as docs/effects.md lists them; a bad value names its field.
  void Load(Fields& fields) override;
  void OnEnable() override;
  void Update() override;

 private:
  float age_ = 0.0f;
  std::uint32_t seed_ = 1;
};

}  // namespace engine
