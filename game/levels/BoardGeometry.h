// levels::BoardGeometry: where the authored board puts its holes and head anchors, in world
// units. The scene "MainGame" is authored to these numbers and the rope layouts are generated
// from them; the puzzle tests check that the loaded scene still agrees.
//
// Holes sit in a row along x on the floor; the stand carries the head anchors 0.6 apart,
// centred on x = 0. The rope's first particle is tied to its end handle's collar. Spans are
// kept under each rope length for every hole and anchor, so no rope starts over-stretched.
#pragma once

#include <array>

namespace levels {

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

inline constexpr int kHoleCount = 6;
inline constexpr float kHoleSpacing = 0.55f;
inline constexpr float kHoleY = 0.0f;
inline constexpr float kHoleZ = 0.4f;
// End handle local position = particle 0 - (0, kEndLiftY, 0): the collar under the pin's head.
inline constexpr float kEndLiftY = 0.36f;

// The stand ("Gang") is placed by the level session; its start point is a child at this
// local offset and the anchors are `kAnchorOffset` apart.
inline constexpr float kStandLowY = 2.0f;
inline constexpr float kStandHighY = 4.07f;
inline constexpr float kStandZ = -2.23f;
inline constexpr float kStartPointY = -0.9f;
inline constexpr float kAnchorOffset = 0.6f;

inline constexpr float kRopeLengthLow = 4.0f;
inline constexpr float kRopeLengthHigh = 5.0f;

inline float HoleX(int hole) {
  return (static_cast<float>(hole) - 0.5f * static_cast<float>(kHoleCount - 1)) * kHoleSpacing;
}
inline Vec3 HolePosition(int hole) {
  return {HoleX(hole), kHoleY, kHoleZ};
}

// Gang.GetPoints(num) for the stand of a row's `type`.
inline Vec3 AnchorPosition(int rope, int ropeCount, int type) {
  const float o = kAnchorOffset;
  const float x =
      o * 0.5f - static_cast<float>(ropeCount) * 0.5f * o + o * static_cast<float>(rope);
  const float standY = type == 1 ? kStandHighY : kStandLowY;
  return {x, standY + kStartPointY, kStandZ};
}

inline float RopeLength(int type) {
  return type == 1 ? kRopeLengthHigh : kRopeLengthLow;
}

}  // namespace levels
