/*
 * Computes an emitter's living particles straight from its settings, an age and a seed.
 * EvaluateEmitter sends the initial burst and then the rate-born particles through one lambda,
 * which hashes seed and particle id into numbered draws and evaluates motion, size and colour at
 * the particle's own age. The draw numbers are fixed per property, so renumbering them changes how
 * existing effects look.
 */
#include "platform/render/Particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace render {

float Hash01(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  // The low 24 bits fit a float exactly, so the largest result stays below 1 and does not round up
  // to it.
  return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0x1000000);
}

namespace {

// A direction within `spread` degrees of `axis`, uniform over that cap of the sphere.
glm::vec3 ConeDirection(glm::vec3 axis, float spreadDegrees, float u, float v) {
  const float cosMax = std::cos(glm::radians(spreadDegrees));
  // Picking the cosine evenly spreads directions evenly over the cap's area. At 180 degrees cosMax
  // is -1 and the cap is the full sphere, which the Sphere shape uses.
  const float cosT = 1.0f - u * (1.0f - cosMax);
  const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
  const float phi = v * 2.0f * std::numbers::pi_v<float>;
  // The helper must not be parallel to the axis, or the cross product would vanish and could not
  // be normalised. The axis itself has to be of unit length.
  const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 t = glm::normalize(glm::cross(helper, axis));
  const glm::vec3 b = glm::cross(axis, t);
  return axis * cosT + (t * std::cos(phi) + b * std::sin(phi)) * sinT;
}

}  // namespace

void EvaluateEmitter(const engine::EmitterSettings& s, float age, std::uint32_t seed,
                     std::vector<Particle>& out) {
  const float local = age - s.delay;
  if (local < 0.0f) return;
  const std::size_t start = out.size();
  auto emit = [&](std::uint32_t id, float born) {
    const float a = local - born;
    if (a < 0.0f) return;
    // Sixteen keys per id leave room for draws 0 to 11 without sharing any with the next particle.
    const std::uint32_t base = seed * 0x9E3779B9u + id * 16u;
    auto h = [&](std::uint32_t k) { return Hash01(base + k); };
    const float life = s.lifetime.x + (s.lifetime.y - s.lifetime.x) * h(0);
    if (life <= 0.0f || a >= life) return;
    const float t = a / life;
    const glm::vec3 dir = ConeDirection(s.direction, s.spread, h(1), h(2));
    const float speed = s.speed.x + (s.speed.y - s.speed.x) * h(3);
    glm::vec3 offset{0.0f};
    if (s.shape == engine::EmitterShape::Sphere) {
      // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius, which
      // holds an eighth of the volume.
      offset = ConeDirection(glm::vec3(0, 1, 0), 180.0f, h(4), h(5)) * s.extent.x * std::cbrt(h(6));
    } else if (s.shape == engine::EmitterShape::Box) {
      offset = (glm::vec3(h(4), h(5), h(6)) - 0.5f) * s.extent;
    }
    // Drag slows exponentially: the distance covered tends to speed / drag.
    const float travelled = s.drag > 0.0f ? (1.0f - std::exp(-s.drag * a)) / s.drag : a;
    const float slowed = s.drag > 0.0f ? std::exp(-s.drag * a) : 1.0f;
    Particle p;
    p.position = offset + dir * speed * travelled;
    p.velocity = dir * speed * slowed;
    p.fall = 0.5f * s.gravity * a * a;
    p.fallSpeed = s.gravity * a;
    p.size = (s.size.x + (s.size.y - s.size.x) * t) * (0.75f + 0.5f * h(7));
    const float spin = s.spin.x + (s.spin.y - s.spin.x) * h(8);
    p.rotation = h(9) * 360.0f + spin * a * (h(10) < 0.5f ? -1.0f : 1.0f);
    glm::vec4 c = s.colorStart + (s.colorEnd - s.colorStart) * t;
    if (!s.palette.empty()) {
      const auto pick =
          std::min(static_cast<std::size_t>(h(11) * static_cast<float>(s.palette.size())),
                   s.palette.size() - 1);
      c = glm::vec4(glm::vec3(c) * s.palette[pick], c.a);
    }
    if (s.fadeIn > 0.0f && t < s.fadeIn) c.a *= t / s.fadeIn;
    p.color = {c.r, c.g, c.b, std::clamp(c.a, 0.0f, 1.0f)};
    if (p.size > 0.0f && p.color.a > 0.0f) out.push_back(p);
  };
  for (int i = 0; i < s.count; ++i)
    emit(static_cast<std::uint32_t>(i), 0.0f);
  if (s.rate > 0.0f) {
    // Only the particles born within the longest life can still be alive.
    const float until = s.duration > 0.0f ? std::min(local, s.duration) : local;
    // With a rate of 10, a longest life of 2 and local at 5, k runs from 30 to 50.
    const auto last = static_cast<std::int64_t>(std::floor(until * s.rate));
    const auto first = std::max<std::int64_t>(
        0, static_cast<std::int64_t>(std::floor((local - s.lifetime.y) * s.rate)));
    for (std::int64_t k = first; k <= last; ++k) {
      const float born = static_cast<float>(k) / s.rate;
      if (s.duration > 0.0f && born > s.duration) break;
      // Ids continue after the burst's, so particle k keeps the same draws at any age.
      emit(static_cast<std::uint32_t>(s.count + k), born);
    }
  }
  const std::size_t made = out.size() - start;
  const auto cap = static_cast<std::size_t>(std::max(s.maxParticles, 1));
  // The new entries lie in order of birth, so cutting from start drops the oldest and leaves what
  // the caller already had in out.
  if (made > cap)
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(start),
              out.begin() + static_cast<std::ptrdiff_t>(start + made - cap));
}

}  // namespace render
