/*
 * Drives the camera's screen and world conversions and the box raycasts against the Board fixture
 * scene. Several cases go through Hit(), which projects a world point to the screen and casts a
 * ray back from there, so both conversions and the cast have to agree before the right object
 * comes out. Where distances, normals or moved boxes matter, rays are written by hand and the
 * camera is left out. Each test gets a freshly loaded scene and a 750 by 1334 screen, so it may
 * move, disable or destroy what it finds.
 */
#include <gtest/gtest.h>

#include "platform/engine/Camera.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "tests/engine/TestComponents.h"

using namespace engine;

namespace {

class CameraPhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    enginetest::RegisterTestComponents();
    Resources::SetRoot(RG_FIXTURES_DIR "/engine");
    Screen::Set(750, 1334);
    runtime.LoadScene("Scenes/Board");
    camera = Camera::main();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use camera without
    // checking it.
    ASSERT_NE(camera, nullptr);
  }
  // The screen size is set through a static call and outlives the fixture; one test switches to
  // 1080 by 2340, so the usual size is put back here.
  void TearDown() override { Screen::Set(750, 1334); }

  // The ray goes on through the given point, so the answer is the nearest box along that line,
  // which need not contain the point. Null means that nothing was hit.
  GameObject* Hit(glm::vec3 world) {
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    RaycastHit hit;
    if (!Physics::Raycast(camera->ScreenPointToRay(screen), hit)) return nullptr;
    return &hit.collider->gameObject();
  }

  // The runtime owns the scene, and camera only points into it, so the pointer is good only while
  // that scene stays loaded.
  Runtime runtime;
  Camera* camera = nullptr;
};

}  // namespace

TEST_F(CameraPhysicsTest, ScreenPointsHaveTheirOriginBottomLeftAndDepthAlongTheView) {
  // The camera stands at z = 10 looking down -Z: the origin is the screen's centre, 10 deep.
  const glm::vec3 centre = camera->WorldToScreenPoint({0, 0, 0});
  // Half of the 750 by 1334 screen: 375 and 667. The depth is the 10 units between the camera and
  // the world origin.
  EXPECT_NEAR(centre.x, 375.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 667.0f, 1e-3f);
  EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
  EXPECT_GT(camera->WorldToScreenPoint({0, 1, 0}).y, centre.y) << "y grows upwards";
  EXPECT_GT(camera->WorldToScreenPoint({1, 0, 0}).x, centre.x);
}

TEST_F(CameraPhysicsTest, WorldToScreenPointAndScreenPointToRayInvertEachOther) {
  // A tilted, turned camera and a non-design screen, so no axis lines up by accident.
  Screen::Set(1080, 2340);
  camera->transform().position({0.5f, 7.0f, 6.0f});
  camera->transform().eulerAngles({-40.0f, 8.0f, 3.0f});
  camera->fieldOfView(48.73f);
  const glm::vec3 points[] = {{0, 0, 0}, {-2, 0.3f, -1}, {2, 0, 0}, {1.2f, 1.5f, -2.23f}};
  for (const glm::vec3 p : points) {
    const glm::vec3 s = camera->WorldToScreenPoint(p);
    const Ray ray = camera->ScreenPointToRay(s);
    // The ray passes through the point, at the screen depth along the view.
    const glm::vec3 toP = p - ray.origin;
    // Taking the part of toP that runs along the ray away from toP leaves the sideways part, whose
    // length is the point's distance from the ray. This holds only for a direction of length 1,
    // which the last check in the loop confirms.
    const float along = glm::dot(toP, ray.direction);
    EXPECT_LT(glm::length(toP - ray.direction * along), 1e-3f) << p.x << "," << p.y;
    // The z of s carries the depth, so the way back must give the very same point and not just
    // some point on the same ray.
    const glm::vec3 back = camera->ScreenToWorldPoint(s);
    EXPECT_LT(glm::length(back - p), 1e-3f);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
  }
}

TEST_F(CameraPhysicsTest, ARayThroughAScreenPointHitsTheBoxUnderItAndMissesADisabledOne) {
  EXPECT_EQ(Hit({-2, 0, 0}), GameObject::Find("Hole0"));
  EXPECT_EQ(Hit({0, 0.4f, 0}), GameObject::Find("Hole1"));
  EXPECT_EQ(Hit({2, 0, 0}), nullptr) << "Hole2's collider is disabled";
  EXPECT_EQ(Hit({4, 0, 0}), nullptr);

  auto* hole2 = GameObject::Find("Hole2")->GetComponent<BoxCollider>();
  // No frame runs between this and the next cast: enabling, and the SetActive calls below, must
  // count at once.
  hole2->enabled(true);
  EXPECT_EQ(Hit({2, 0, 0}), &hole2->gameObject());
  EXPECT_EQ(hole2->tag(), "Handle");
  GameObject::Find("Hole2")->SetActive(false);
  EXPECT_EQ(Hit({2, 0, 0}), nullptr) << "inactive objects are not hit";
  // Hole1 sits below Points, so switching off the ancestor must hide its box too.
  GameObject::Find("Points")->SetActive(false);
  EXPECT_EQ(Hit({0, 0, 0}), nullptr);
}

TEST_F(CameraPhysicsTest, TheNearestBoxWinsAtAnyDistanceAndHitsReportWhere) {
  Scene& scene = *runtime.scene();
  GameObject& front = scene.CreateObject("Front");
  front.transform().position({0, 0, 3});
  front.transform().localScale({0.5f, 0.5f, 0.5f});
  front.AddComponent<BoxCollider>()->size({2, 2, 2});  // 1 x 1 x 1 after scale
  GameObject& far = scene.CreateObject("Far");
  far.transform().position({0, 0, -5000});
  far.AddComponent<BoxCollider>()->size({10, 10, 10});

  RaycastHit hit;
  const Ray down{{0, 0, 10}, {0, 0, -1}};
  ASSERT_TRUE(Physics::Raycast(down, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Front");
  // Front is centred at z = 3 and is 1 deep after scaling, so its near face is at 3.5. From z = 10
  // that is 6.5 away, and the normal points back at the ray along +Z. The limit of 6 below falls
  // short of it.
  EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);
  EXPECT_NEAR(hit.point.z, 3.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.z, 1.0f, 1e-4f);
  EXPECT_FALSE(Physics::Raycast(down, hit, 6.0f)) << "beyond the limit";

  front.SetActive(false);
  // Front and Hole1 both stand before Far on this ray, so both must go. Far's near face is then at
  // z = -4995, 5005 units away, which a cast given no limit still has to reach.
  GameObject::Find("Points")->SetActive(false);
  ASSERT_TRUE(Physics::Raycast(down, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Far");

  // A ray starting inside a box does not hit it.
  EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, -5000}, {0, 0, -1}}, hit, 1.0f));

  // Rotated boxes are hit by their turned faces: a 45-degree box reaches further out.
  GameObject& diamond = scene.CreateObject("Diamond");
  diamond.transform().position({10, 0, 0});
  diamond.transform().eulerAngles({0, 0, 45});
  diamond.AddComponent<BoxCollider>();
  ASSERT_TRUE(Physics::Raycast(Ray{{10.6f, 10, 0}, {0, -1, 0}}, hit));
  // The turned box has its corners 0.7071 from its centre, and its upper right edge runs where x +
  // y = 0.7071. At x = 0.6 from the centre that gives y = 0.1071. Unturned, the box would end at x
  // = 10.5 and the ray at 10.6 would miss it.
  EXPECT_NEAR(hit.point.y, 0.7071f - 0.6f, 1e-3f);
}

TEST_F(CameraPhysicsTest, MainCameraPrefersTheTaggedOne) {
  Scene& scene = *runtime.scene();
  GameObject& other = scene.CreateObject("Other");
  Camera* second = other.AddComponent<Camera>();
  EXPECT_NE(Camera::main(), second);
  // An inactive camera no longer counts as main, so the untagged one takes over.
  camera->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), second);
}

TEST_F(CameraPhysicsTest, KinematicBodiesMoveWhereTheyAreTold) {
  GameObject& o = runtime.scene()->CreateObject("Handle", &GameObject::Find("Floor")->transform());
  GameObject::Find("Floor")->transform().position({1, 0, 0});
  auto* body = o.AddComponent<Rigidbody>();
  // The position is in world space and takes effect at once, without a physics step.
  body->MovePosition({3, 2, 1});
  EXPECT_NEAR(o.transform().position().x, 3.0f, 1e-5f);
  // The parent, Floor, stands at x = 1, so world x = 3 becomes local x = 2.
  EXPECT_NEAR(o.transform().localPosition().x, 2.0f, 1e-5f);
  body->MoveRotation(EulerToQuat({0, 90, 0}));
  EXPECT_NEAR(o.transform().eulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(CameraPhysicsTest, CastsSeeBoxesWhereTheyAreNowAfterAnyMove) {
  const Ray atOrigin{{0, 0, 10}, {0, 0, -1}};
  const Ray atTen{{10, 0, 10}, {0, 0, -1}};
  RaycastHit hit;
  // These first casts run before any change, so a cast that went on using old box positions would
  // fail the checks that follow.
  ASSERT_TRUE(Physics::Raycast(atOrigin, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Hole1");
  EXPECT_FALSE(Physics::Raycast(atTen, hit));

  // Moving an ancestor moves the box.
  GameObject::Find("Points")->transform().position({10, 0, 0});
  ASSERT_TRUE(Physics::Raycast(atTen, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Hole1");
  EXPECT_FALSE(Physics::Raycast(atOrigin, hit));

  // So does resizing it, reparenting it, and adding a new one.
  auto* box = GameObject::Find("Hole1")->GetComponent<BoxCollider>();
  // At size 0.1 the box reaches 0.05 to each side of x = 10 and the ray at 10.3 misses; at size 1
  // it reaches 0.5 and the same ray hits.
  box->size({0.1f, 0.1f, 0.1f});
  EXPECT_FALSE(Physics::Raycast(Ray{{10.3f, 0, 10}, {0, 0, -1}}, hit));
  box->size({1, 1, 1});
  EXPECT_TRUE(Physics::Raycast(Ray{{10.3f, 0, 10}, {0, 0, -1}}, hit));
  box->transform().SetParent(nullptr, false);  // local (0,0,0) is now the world origin
  ASSERT_TRUE(Physics::Raycast(atOrigin, hit));
  EXPECT_EQ(hit.collider, box);
  GameObject& extra = runtime.scene()->CreateObject("Extra");
  // At z = 2 the new box is nearer to the ray's start at z = 10 than the one at the origin, so it
  // must win.
  extra.transform().position({0, 0, 2});
  extra.AddComponent<BoxCollider>();
  ASSERT_TRUE(Physics::Raycast(atOrigin, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Extra");
  Destroy(extra);
  // The flush carries out the removal without a frame. From here hit.collider still points at the
  // destroyed box, until the next cast overwrites it.
  runtime.scene()->FlushDestroyed();
  ASSERT_TRUE(Physics::Raycast(atOrigin, hit));
  EXPECT_EQ(hit.collider, box);
}
