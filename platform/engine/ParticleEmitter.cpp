/*
 * Loads and checks an emitter's settings and keeps the clock and seed of its current start.
 * Enabling sets the age to zero and picks a new seed; each update then adds the frame's time to
 * the age. No particle is stored or moved here: settings, age and seed are all the state an
 * emitter holds.
 */
#include "platform/engine/ParticleEmitter.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/base/ProcessStatics.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"

namespace engine {

namespace {

// Starts counted per object name, so one effect's look does not change when another is added;
// a new start of the game counts afresh, so the same play looks the same.
std::unordered_map<std::string, std::uint32_t>& EffectStarts() {
  static std::unordered_map<std::string, std::uint32_t> starts;
  return starts;
}
const platform::ResetOnStop resetStarts([] { EffectStarts().clear(); });

// Maps a text field to an enum value. A missing key leaves the slot at its default, and a text
// that matches no choice fails with the expected words and leaves the slot as it was.
template <typename E>
void ReadChoice(Fields& fields, const char* key, E& slot,
                std::initializer_list<std::pair<const char*, E>> choices, const char* expected) {
  std::string text;
  if (!fields.Has(key)) return;
  fields.Get(key, text);
  for (const auto& [name, value] : choices) {
    if (text == name) {
      slot = value;
      return;
    }
  }
  fields.Fail(key, expected);
}

// Equal ends are allowed and give a fixed value: [1, 1] passes, [1, 0.6] fails.
void CheckRange(Fields& fields, const char* key, glm::vec2 range) {
  if (range.x < 0.0f || range.y < range.x)
    fields.Fail(key, "expected [min, max] with 0 <= min <= max");
}

}  // namespace

// Adds the delay, the emitting time and the longest life, since the last particle may be born at
// the very end. With delay 0.5, rate 10, duration 2 and lifetime.y 1 the span is 3.5. With rate 0
// there is only the burst, so duration is ignored; a rate with duration 0 never ends and gives -1.
float EmitterSettings::Span() const {
  if (rate > 0.0f && duration <= 0.0f) return -1.0f;
  return delay + (rate > 0.0f ? duration : 0.0f) + lifetime.y;
}

void ParticleEmitter::Load(Fields& fields) {
  EmitterSettings& s = settings;
  ReadChoice(fields, "blend", s.blend,
             {{"alpha", ParticleBlend::Alpha}, {"additive", ParticleBlend::Additive}},
             "expected \"alpha\" or \"additive\"");
  ReadChoice(fields, "sprite", s.sprite,
             {{"round", ParticleSprite::Round},
              {"spark", ParticleSprite::Spark},
              {"confetti", ParticleSprite::Confetti}},
             "expected \"round\", \"spark\" or \"confetti\"");
  ReadChoice(fields, "shape", s.shape,
             {{"point", EmitterShape::Point},
              {"sphere", EmitterShape::Sphere},
              {"box", EmitterShape::Box}},
             "expected \"point\", \"sphere\" or \"box\"");
  // Shorthand that sets all three components; it is read before "extent" so that an explicit
  // extent wins.
  if (fields.Has("radius")) {
    float radius = 0.0f;
    fields.Get("radius", radius);
    s.extent = glm::vec3(radius);
  }
  fields.Get("extent", s.extent);
  fields.Get("count", s.count);
  fields.Get("rate", s.rate);
  fields.Get("duration", s.duration);
  fields.Get("delay", s.delay);
  fields.Get("maxParticles", s.maxParticles);
  fields.Get("lifetime", s.lifetime);
  fields.Get("speed", s.speed);
  fields.Get("direction", s.direction);
  fields.Get("spread", s.spread);
  fields.Get("gravity", s.gravity);
  fields.Get("drag", s.drag);
  fields.Get("size", s.size);
  fields.Get("spin", s.spin);
  fields.Get("colorStart", s.colorStart);
  fields.Get("colorEnd", s.colorEnd);
  fields.Get("palette", s.palette);
  fields.Get("fadeIn", s.fadeIn);
  if (s.count < 0 || s.count > 2000) fields.Fail("count", "expected 0 to 2000");
  if (s.maxParticles < 1 || s.maxParticles > 4000)
    fields.Fail("maxParticles", "expected 1 to 4000");
  if (s.rate < 0.0f || s.rate > 2000.0f) fields.Fail("rate", "expected 0 to 2000");
  if (s.duration < 0.0f) fields.Fail("duration", "expected 0 or more");
  if (s.delay < 0.0f) fields.Fail("delay", "expected 0 or more");
  CheckRange(fields, "lifetime", s.lifetime);
  CheckRange(fields, "speed", s.speed);
  // Spin may be negative, so the magnitudes are checked: [-90, 90] passes.
  CheckRange(fields, "spin", glm::abs(s.spin));
  if (s.lifetime.y <= 0.0f) fields.Fail("lifetime", "expected a positive longest life");
  if (s.size.x < 0.0f || s.size.y < 0.0f) fields.Fail("size", "expected [start, end] of 0 or more");
  if (s.spread < 0.0f || s.spread > 180.0f) fields.Fail("spread", "expected 0 to 180 degrees");
  if (s.drag < 0.0f) fields.Fail("drag", "expected 0 or more");
  if (s.fadeIn < 0.0f || s.fadeIn >= 1.0f) fields.Fail("fadeIn", "expected 0 to under 1");
  // Normalizing a zero vector would give NaN, so a direction with no usable length becomes
  // straight up. After Load the direction has unit length.
  if (glm::length(s.direction) < 1e-6f) s.direction = glm::vec3(0.0f, 1.0f, 0.0f);
  s.direction = glm::normalize(s.direction);
}

void ParticleEmitter::OnEnable() {
  const std::string& name = gameObject().name();
  const std::uint32_t n = ++EffectStarts()[name];
  age_ = 0.0f;
  // The multiplier is odd, so the product, which wraps at 32 bits, differs for every count until
  // the counter itself wraps; two starts under one name thus get different seeds. Emitters on the
  // same object share its name and so take successive counts.
  seed_ = static_cast<std::uint32_t>(std::hash<std::string>{}(name)) ^ (n * 2654435761u);
}

void ParticleEmitter::Update() {
  age_ += Time::deltaTime();
}

}  // namespace engine
