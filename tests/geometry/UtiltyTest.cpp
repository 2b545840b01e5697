/*
 * Pins down two segment tests that work on different planes: one compares x and y and ignores z,
 * the other works in x and z and ignores y. A shared table of crossings feeds both the plain check
 * and the depth check, so a new row is covered by both. The second function also writes a point
 * and logs its degenerate cases, so its tests check the return code, point and log text together.
 */
#include "game/puzzle/Utilty.h"

#include <gtest/gtest.h>

#include "platform/base/Log.h"

namespace {

glm::vec3 P(float x, float y, float z = 0.0f) {
  return {x, y, z};
}

struct CrossCase {
  const char* name;
  glm::vec3 a, b, c, d;
  bool crosses;
};

// Touching counts on one side only. For A(0,0), B(1,1) and C on B, the cross product AB x AD is -2
// for D(2,0), which crosses, and +2 for D(0,2), which does not.
const CrossCase kCrossCases[] = {
    {"x shape", P(0, 0), P(2, 2), P(0, 2), P(2, 0), true},
    {"apart", P(0, 0), P(2, 2), P(3, 0), P(5, 2), false},
    {"shared end, other side", P(0, 0), P(1, 1), P(1, 1), P(2, 0), true},
    {"shared end, same side", P(0, 0), P(1, 1), P(1, 1), P(0, 2), false},
    {"end inside other segment", P(0, 0), P(2, 0), P(1, 0), P(1, 1), false},
    {"collinear overlap", P(0, 0), P(2, 0), P(1, 0), P(3, 0), false},
    {"parallel", P(0, 0), P(2, 0), P(0, 1), P(2, 1), false},
    {"lines cross outside the segments", P(0, 0), P(1, 1), P(3, 0), P(2, 1), false},
};

}  // namespace

TEST(Utilty, IsIntersectionCases) {
  for (const CrossCase& k : kCrossCases) {
    EXPECT_EQ(Utilty::IsIntersection(k.a, k.b, k.c, k.d), k.crosses) << k.name;
  }
}

TEST(Utilty, IsIntersectionIgnoresDepth) {
  const float depths[] = {-7.5f, 0.0f, 3.0f, 1e6f};
  for (const CrossCase& k : kCrossCases) {
    // Moves one point at a time off the z = 0 plane, so 8 rows, 4 points and 4 depths give 128
    // checks.
    for (int which = 0; which < 4; ++which) {
      for (const float z : depths) {
        glm::vec3 pts[] = {k.a, k.b, k.c, k.d};
        pts[which].z = z;
        EXPECT_EQ(Utilty::IsIntersection(pts[0], pts[1], pts[2], pts[3]), k.crosses)
            << k.name << " point " << which << " z " << z;
      }
    }
  }
}

TEST(Utilty, IsIntersectionIsSymmetricBetweenTheTwoRopes) {
  // The session tests each pair once; either order must give the same answer for real crossings.
  EXPECT_TRUE(Utilty::IsIntersection(P(0, 2), P(2, 0), P(0, 0), P(2, 2)));
  EXPECT_FALSE(Utilty::IsIntersection(P(3, 0), P(5, 2), P(0, 0), P(2, 2)));
}

TEST(Utilty, GetIntersectionInTheFloorPlane) {
  // Starts away from the answer, so a coordinate that is left unwritten fails the checks below.
  glm::vec3 point(9.0f, 9.0f, 9.0f);
  EXPECT_EQ(Utilty::GetIntersection({0, 0, 0}, {2, 0, 2}, {0, 0, 2}, {2, 0, 0}, point), 1);
  EXPECT_FLOAT_EQ(point.x, 1.0f);
  EXPECT_FLOAT_EQ(point.y, 0.0f);
  EXPECT_FLOAT_EQ(point.z, 1.0f);

  // y is ignored: the same segments lifted still meet at (1, 0, 1).
  EXPECT_EQ(Utilty::GetIntersection({0, 5, 0}, {2, -3, 2}, {0, 1, 2}, {2, 8, 0}, point), 1);
  EXPECT_FLOAT_EQ(point.x, 1.0f);
  EXPECT_FLOAT_EQ(point.z, 1.0f);

  // Lines meet at (3, 0, 3), beyond both segments.
  EXPECT_EQ(Utilty::GetIntersection({0, 0, 0}, {1, 0, 1}, {0, 0, 6}, {1, 0, 5}, point), -1);
  // The lines are z = x and z = 6 - x, so x = 3. The point is still written when the answer is -1.
  EXPECT_FLOAT_EQ(point.x, 3.0f);
  EXPECT_FLOAT_EQ(point.z, 3.0f);

  // An end point on the other segment counts as within.
  EXPECT_EQ(Utilty::GetIntersection({0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 0, 2}, point), 1);
  EXPECT_FLOAT_EQ(point.x, 1.0f);
  EXPECT_FLOAT_EQ(point.z, 0.0f);
}

TEST(Utilty, GetIntersectionDegenerateCasesLogAndResetThePoint) {
  struct Case {
    glm::vec3 a, b, c, d;
    int answer;
    const char* message;
  };
  // Answer 0 covers a point on the segment as well as one off it; only the logged text tells them
  // apart.
  const Case cases[] = {
      {{0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {2, 0, 1}, 10, "线段平行，无交点！"},
      {{0, 0, 0}, {0, 0, 0}, {1, 0, -1}, {1, 0, -1}, 0, "AB是一个点，CD是一个点，且AC不同！"},
      {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}, 0, "ABCD是同一个点！"},
      {{1, 0, 1}, {1, 0, 1}, {0, 0, 0}, {2, 0, 2}, 0, "A、B是一个点，且在CD线段上！"},
      {{1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 2}, 0, "A、B是一个点，且不在CD线段上！"},
      {{0, 0, 0}, {2, 0, 2}, {1, 0, 1}, {1, 0, 1}, 0, "C、D是一个点，且在AB线段上！"},
      {{0, 0, 0}, {2, 0, 2}, {1, 0, 0}, {1, 0, 0}, 0, "C、D是一个点，且不在AB线段上！"},
  };
  for (const Case& k : cases) {
    platform::LogCapture log;
    glm::vec3 point(5.0f, 5.0f, 5.0f);
    EXPECT_EQ(Utilty::GetIntersection(k.a, k.b, k.c, k.d, point), k.answer) << k.message;
    // The point goes back to zero even where the single point does lie on the other segment.
    EXPECT_EQ(point, glm::vec3(0.0f)) << k.message;
    ASSERT_EQ(log.Entries().size(), 1u) << k.message;
    EXPECT_EQ(log.Entries()[0].text, k.message);
  }
}
