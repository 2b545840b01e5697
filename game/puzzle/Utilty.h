// Utilty: segment tests for the tangle check. IsIntersection decides in the board's xy plane
// whether two ropes' straight segments cross; a point exactly on the other line counts as on
// its positive side, so touching segments are decided by orientation and collinear ones never
// cross. GetIntersection works in the xz plane and logs its degenerate cases; nothing in the
// game calls it.
#pragma once

#include <glm/vec3.hpp>

class Utilty {
 public:
  static bool IsIntersection(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                             const glm::vec3& d);

  // Answers 1 when the lines of a-b and c-d meet within both segments (ends included), -1
  // when they meet outside, 10 for parallel lines, 0 when a segment is a single point.
  // contractPoint receives the meeting point (y 0), else stays (0, 0, 0).
  static int GetIntersection(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                             const glm::vec3& d, glm::vec3& contractPoint);
};
