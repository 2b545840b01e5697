// Small scenes shared by the rope suites: straight ropes pinned by fixed poses.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/rope/Solver.h"

namespace rope::testing {

struct PinnedRope {
  Actor* actor = nullptr;
  Attachment* start = nullptr;  // holds group 0 (particle 0)
  Attachment* end = nullptr;    // holds the last group
};

// A straight rope from `from` to `to`; ends pinned where asked, to a pose at the end itself.
inline PinnedRope AddRope(Solver& solver, glm::vec3 from, glm::vec3 to, int count, float radius,
                          int phase, bool pinStart, bool pinEnd, float restLength = 0.0f) {
  PinnedRope r;
  r.actor = &solver.AddActor("Rope" + std::to_string(phase));
  r.actor->Phase(phase);
  r.actor->AssignBlueprint(
      std::make_shared<const Blueprint>(Blueprint::Straight(from, to, count, radius)));
  if (restLength > 0.0f) r.actor->RestLength(restLength);
  r.start = &r.actor->AddAttachment();
  r.end = &r.actor->AddAttachment();
  if (pinStart) {
    r.start->Target(Pose{from, {}});
    r.start->Group(0);
  }
  if (pinEnd) {
    r.end->Target(Pose{to, {}});
    r.end->Group(static_cast<int>(r.actor->CurrentBlueprint()->Groups().size()) - 1);
  }
  return r;
}

inline bool AllFinite(const Solver& solver) {
  for (const auto& a : solver.Actors())
    for (int i = 0; i < a->ParticleCount(); ++i) {
      const glm::vec3 p = a->Position(i);
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    }
  return true;
}

inline float Length(const Actor& a) {
  float len = 0.0f;
  for (int i = 0; i + 1 < a.ParticleCount(); ++i)
    len += glm::distance(a.Position(i), a.Position(i + 1));
  return len;
}

// Deepest overlap between segments of two different ropes, as a fraction of the diameter.
inline float SegmentDistance(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2) {
  float best = 1e30f;
  // Dense sampling is plenty for a test oracle and shares no code with the solver.
  constexpr int kN = 24;
  for (int i = 0; i <= kN; ++i) {
    const glm::vec3 a = p1 + (q1 - p1) * (static_cast<float>(i) / kN);
    const glm::vec3 d = q2 - p2;
    const float dd = glm::dot(d, d);
    float t = dd > 0 ? glm::dot(a - p2, d) / dd : 0.0f;
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    best = std::fmin(best, glm::distance(a, p2 + d * t));
  }
  return best;
}

inline float Penetration(const Actor& a, const Actor& b) {
  float worst = 0.0f;
  const float R = a.Radius() + b.Radius();
  for (int i = 0; i + 1 < a.ParticleCount(); ++i)
    for (int j = 0; j + 1 < b.ParticleCount(); ++j) {
      const float d =
          SegmentDistance(a.Position(i), a.Position(i + 1), b.Position(j), b.Position(j + 1));
      worst = std::fmax(worst, (R - d) / R);
    }
  return worst;
}

}  // namespace rope::testing
