/*
 * Decides segment crossings from the signs of cross products and computes a meeting point by
 * solving the two line equations. Both tests are stateless; the first ignores z, the second
 * ignores y.
 */
#include "game/puzzle/Utilty.h"

#include <cmath>

#include "platform/base/Log.h"

namespace {

// The z part of the cross product; its sign tells on which side of u the vector v lies.
float Cross(const glm::vec3& u, const glm::vec3& v) {
  return u.x * v.y - u.y * v.x;
}

int Side(float f) {
  return f >= 0.0f ? 1 : -1;
}

}  // namespace

// Segments cross when each one's ends lie on different sides of the other. For (0,0)-(2,2) and
// (0,2)-(2,0) the products are -4 and 4, then 4 and -4, so the answer is true. Four collinear
// points give only zeros, hence equal sides and false.
bool Utilty::IsIntersection(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                            const glm::vec3& d) {
  const int s1 = Side(Cross(d - c, a - c));
  const int s2 = Side(Cross(d - c, b - c));
  if (s1 == s2) return false;
  const int s3 = Side(Cross(b - a, c - a));
  const int s4 = Side(Cross(b - a, d - a));
  return s3 != s4;
}

int Utilty::GetIntersection(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                            const glm::vec3& d, glm::vec3& contractPoint) {
  contractPoint = glm::vec3(0.0f, 0.0f, 0.0f);
  if (std::abs(b.z - a.z) + std::abs(b.x - a.x) + std::abs(d.z - c.z) + std::abs(d.x - c.x) ==
      0.0f) {
    if (c.x - a.x != 0.0f || c.z - a.z != 0.0f) {
      platform::Log::Info("AB是一个点，CD是一个点，且AC不同！");
    } else {
      platform::Log::Info("ABCD是同一个点！");
    }
    return 0;
  }
  if (std::abs(b.z - a.z) + std::abs(b.x - a.x) == 0.0f) {
    if ((a.x - d.x) * (c.z - d.z) - (a.z - d.z) * (c.x - d.x) == 0.0f) {
      platform::Log::Info("A、B是一个点，且在CD线段上！");
    } else {
      platform::Log::Info("A、B是一个点，且不在CD线段上！");
    }
    return 0;
  }
  if (std::abs(d.z - c.z) + std::abs(d.x - c.x) == 0.0f) {
    if ((a.z - b.z) * (d.x - b.x) - (a.x - b.x) * (d.z - b.z) == 0.0f) {
      platform::Log::Info("C、D是一个点，且在AB线段上！");
    } else {
      platform::Log::Info("C、D是一个点，且不在AB线段上！");
    }
    return 0;
  }
  // The determinant of the two directions. Zero means parallel, overlapping segments included, and
  // must be ruled out before the divisions below.
  const float r = (b.z - a.z) * (c.x - d.x) - (b.x - a.x) * (c.z - d.z);
  if (r == 0.0f) {
    platform::Log::Info("线段平行，无交点！");
    return 10;
  }
  const float x = (a.x * (b.z - a.z) * (c.x - d.x) + (c.z - a.z) * (b.x - a.x) * (c.x - d.x) -
                   c.x * (b.x - a.x) * (c.z - d.z)) /
                  r;
  const float z = (a.z * (b.x - a.x) * (c.z - d.z) + (c.x - a.x) * (b.z - a.z) * (c.z - d.z) -
                   c.z * (b.z - a.z) * (c.x - d.x)) /
                  -r;
  contractPoint.x = x;
  contractPoint.z = z;
  // A product of at most 0 puts the point between two ends: for x = 1 between 0 and 2 it is 1 * -1
  // = -1.
  if ((x - a.x) * (x - b.x) <= 0.0f && (x - c.x) * (x - d.x) <= 0.0f &&
      (z - a.z) * (z - b.z) <= 0.0f && (z - c.z) * (z - d.z) <= 0.0f) {
    return 1;
  }
  return -1;
}
