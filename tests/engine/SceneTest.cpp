/*
 * Checks the rules a scene keeps: the order of the lifecycle callbacks, activation, lookup,
 * deferred destruction, reparenting, Euler angles and prefabs. Recorder components append one line
 * per callback to the shared Journal, and the tests read it back with Count (how often) and At
 * (index of the first match, -1 if absent). Some tests load the Board fixture and advance it with
 * Runtime::Frame, while others build a Scene by hand. Counts run from the last Journal().clear(),
 * so moving a clear changes what the later numbers mean.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/base/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneLoader.h"
#include "tests/engine/TestComponents.h"

using namespace engine;
using enginetest::At;
using enginetest::Count;
using enginetest::Journal;
using enginetest::Recorder;

namespace {

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    enginetest::RegisterTestComponents();
    Resources::SetRoot(RG_FIXTURES_DIR "/engine");
    // The journal is a function-local static that outlives each test, so lines left by an earlier
    // test would otherwise be counted here.
    Journal().clear();
  }
  Runtime runtime;
};

// Compares each component on its own, so eps bounds the error per axis, not the distance between
// the points.
bool Near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
  return glm::all(glm::epsilonEqual(a, b, eps));
}

}  // namespace

TEST_F(SceneTest, EveryAwakeOfALoadedSceneComesBeforeAnyStartAndStartBeforeUpdate) {
  runtime.LoadScene("Scenes/Board");
  // During loading only Awake and OnEnable run.
  EXPECT_EQ(Count("Start Floor"), 0);
  EXPECT_NE(At("Awake Rope2"), -1);
  runtime.Frame();
  // The start values lie outside every real index: -1 is below the first Awake, and 1 << 30 is
  // above any Start that std::min will see.
  int lastAwake = -1, firstStart = 1 << 30;
  for (std::size_t i = 0; i < Journal().size(); ++i) {
    // With a start position of 0, rfind can match only at the beginning of the line, which makes
    // this a prefix test for any object name.
    if (Journal()[i].rfind("Awake", 0) == 0) lastAwake = static_cast<int>(i);
    if (Journal()[i].rfind("Start", 0) == 0) firstStart = std::min(firstStart, static_cast<int>(i));
  }
  EXPECT_LT(lastAwake, firstStart);
  EXPECT_LT(At("Awake Floor"), At("OnEnable Floor"));
  EXPECT_LT(At("Start Rope1"), At("Update Rope1"));
  // Scene order: Floor before Solver's ropes, and every Start before the first Update.
  EXPECT_LT(At("Start Rope2"), At("Update Floor"));
  // At gives the first match, so this compares the two objects' first updates, not their latest
  // ones.
  EXPECT_LT(At("Update Floor"), At("Update Rope1"));
  // The inactive object has not woken.
  EXPECT_EQ(At("Awake Sleeper"), -1);
  runtime.Frame();
  EXPECT_EQ(Count("Start Floor"), 1);
  EXPECT_EQ(Count("Update Floor"), 2);
}

TEST_F(SceneTest, ActivationDrivesAwakeOnceAndEnableDisablePairs) {
  runtime.LoadScene("Scenes/Board");
  GameObject* sleeper = runtime.scene()->FindPath("Sleeper");
  ASSERT_NE(sleeper, nullptr);
  EXPECT_EQ(GameObject::Find("Sleeper"), nullptr) << "inactive objects are not found by name";
  sleeper->SetActive(true);
  // SetActive runs the callbacks before it returns; no Frame is needed between the call and the
  // count.
  EXPECT_EQ(Count("Awake Sleeper"), 1);
  EXPECT_EQ(Count("OnEnable Sleeper"), 1);
  sleeper->SetActive(false);
  sleeper->SetActive(true);
  // Over on, off, on, Awake stays at 1 while OnEnable reaches 2 and OnDisable 1: waking happens
  // once per component, enabling once per activation.
  EXPECT_EQ(Count("Awake Sleeper"), 1);
  EXPECT_EQ(Count("OnDisable Sleeper"), 1);
  EXPECT_EQ(Count("OnEnable Sleeper"), 2);

  // A parent's deactivation reaches its children; their own flag stays set.
  GameObject* solver = GameObject::Find("Solver");
  // From here the counts start at zero, so the Rope1 updates below come only from the two frames
  // that follow.
  Journal().clear();
  solver->SetActive(false);
  EXPECT_EQ(Count("OnDisable Rope1"), 1);
  EXPECT_TRUE(runtime.scene()->FindPath("Solver/Rope1")->activeSelf());
  EXPECT_FALSE(runtime.scene()->FindPath("Solver/Rope1")->activeInHierarchy());
  runtime.Frame();
  EXPECT_EQ(Count("Update Rope1"), 0);
  solver->SetActive(true);
  runtime.Frame();
  EXPECT_EQ(Count("Update Rope1"), 1);

  // The enabled flag: no Update while disabled, Start waits for the first enabled frame.
  auto* rec = runtime.scene()->FindPath("Solver/Rope2")->GetComponent<Recorder>();
  rec->enabled(false);
  // Measured against a saved value because Rope2 has already been updated in the frame after
  // Solver came back.
  const int before = rec->updates;
  runtime.Frame();
  EXPECT_EQ(rec->updates, before);
  rec->enabled(true);
  runtime.Frame();
  EXPECT_EQ(rec->updates, before + 1);
}

TEST_F(SceneTest, FindsByNameAndPathAndResolvesReferences) {
  runtime.LoadScene("Scenes/Board");
  GameObject* floor = GameObject::Find("Floor");
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(GameObject::Find("Solver/Rope1"), runtime.scene()->FindPath("Solver/Rope1"));
  // A bare name is found at any depth; Hole1 lies two levels below the root object Floor.
  EXPECT_EQ(GameObject::Find("Hole1")->transform().Path(), "Floor/Points/Hole1");
  // The whole path has to match: Rope1 exists, but not under this parent.
  EXPECT_EQ(GameObject::Find("Nowhere/Rope1"), nullptr);
  EXPECT_EQ(floor->transform().Find("Points/Hole2")->gameObject().tag(), "Handle");

  auto* rec = floor->GetComponent<Recorder>();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->target, &GameObject::Find("Floor/Points/Hole1")->transform());
  EXPECT_EQ(rec->other, GameObject::Find("Solver/Rope1"));
  EXPECT_EQ(rec->peer, GameObject::Find("Solver/Rope2")->GetComponent<Recorder>());
  ASSERT_EQ(rec->list.size(), 3u);
  EXPECT_EQ(rec->list[0]->gameObject().name(), "Hole0");
  // An empty reference keeps its slot as null, so Hole2 stays at index 2 instead of moving up to
  // 1.
  EXPECT_EQ(rec->list[1], nullptr);
  EXPECT_EQ(rec->list[2]->gameObject().name(), "Hole2");
  // Differs from the Recorder default of 1.0, which shows that the value came from the scene file.
  EXPECT_FLOAT_EQ(rec->speed, 2.5f);
  EXPECT_EQ(rec->ClassName(), "Recorder");
  // Sleeper is inactive: three recorders are found, in scene order.
  const auto all = runtime.scene()->FindObjectsOfType<Recorder>();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], rec);
  EXPECT_EQ(all[2]->gameObject().name(), "Rope2");
}

TEST_F(SceneTest, DestroyDuringUpdateIsDeferredAndSafe) {
  Scene& scene = *new Scene("Made");
  // The runtime takes ownership here; the reference stays usable because the scene itself does not
  // move on the heap.
  runtime.SetScene(std::unique_ptr<Scene>(&scene));
  std::vector<Recorder*> recs;
  for (const char* name : {"A", "B", "C"}) {
    GameObject& o = scene.CreateObject(name);
    recs.push_back(o.AddComponent<Recorder>());
    scene.CreateObject(std::string(name) + "child", &o.transform()).AddComponent<Recorder>();
  }
  // Gets every Start and first Update over with, so that after the clear the journal holds only
  // the frame under test.
  runtime.Frame();
  Journal().clear();
  // Taken before the frame because recs[1] dangles once B is freed; a weak token can still be
  // asked whether the object lives.
  const std::weak_ptr<const void> bLife = recs[1]->gameObject().LifeToken();
  const std::weak_ptr<const void> bChildLife =
      recs[1]->gameObject().transform().GetChild(0).gameObject().LifeToken();
  // A destroys B (later in the walk) and itself; a new object made mid-walk waits a frame.
  recs[0]->onUpdate = [&](Recorder& self) {
    Destroy(recs[1]->gameObject());
    Destroy(self.gameObject());
    scene.CreateObject("D").AddComponent<Recorder>();
    // Stays last in the hook: the assignment destroys the closure that is running, so its captures
    // must not be used afterwards.
    self.onUpdate = nullptr;
  };
  runtime.Frame();
  // Recorder notes the event before it calls the hook, so A's own update is counted although A
  // destroys itself in it.
  EXPECT_EQ(Count("Update A"), 1);
  EXPECT_EQ(Count("Update B"), 0) << "a destroyed object is not updated again";
  // Expired tokens show that the objects are really released by the end of the frame, not merely
  // hidden from lookup.
  EXPECT_TRUE(bLife.expired());
  EXPECT_TRUE(bChildLife.expired());
  EXPECT_FALSE(scene.Find("C")->LifeToken().expired());
  EXPECT_EQ(Count("Update Bchild"), 0);
  EXPECT_EQ(Count("Update C"), 1);
  EXPECT_EQ(Count("OnDestroy A"), 1);
  EXPECT_EQ(Count("OnDestroy Bchild"), 1);
  EXPECT_EQ(Count("Update D"), 0);
  // Awake runs as soon as the component is added, even in the middle of the walk; Start and Update
  // come with the next frame.
  EXPECT_EQ(Count("Awake D"), 1);
  EXPECT_LT(At("OnDisable B"), At("OnDestroy B"));
  EXPECT_EQ(scene.Find("A"), nullptr);
  EXPECT_EQ(scene.Find("Bchild"), nullptr);
  // Six objects at first, plus D, minus A and B with one child each, leaves 7 - 4 = 3.
  EXPECT_EQ(scene.objectCount(), 3);  // C, Cchild, D
  runtime.Frame();
  EXPECT_EQ(Count("Start D"), 1);
  EXPECT_EQ(Count("Update D"), 1);

  // Destroying a component alone keeps the object.
  auto* d = scene.Find("D")->GetComponent<Recorder>();
  Destroy(*d);
  // Lookup stops returning the component at once, whereas the components() list is checked only
  // after the next frame.
  EXPECT_EQ(scene.Find("D")->GetComponent<Recorder>(), nullptr);
  runtime.Frame();
  EXPECT_TRUE(scene.Find("D")->components().empty());
}

TEST_F(SceneTest, OnDestroyMayDestroyOthersAndUnloadCallsOnDestroy) {
  auto scene = std::make_unique<Scene>();
  Recorder* a = scene->CreateObject("A").AddComponent<Recorder>();
  Recorder* b = scene->CreateObject("B").AddComponent<Recorder>();
  a->onDestroy = [&](Recorder&) { Destroy(b->gameObject()); };
  Destroy(a->gameObject());
  Destroy(a->gameObject());  // twice is harmless
  // No Runtime drives this scene, so the test flushes by hand. B is queued by A's OnDestroy during
  // this call and must still go in the same flush, which the zero root count confirms.
  scene->FlushDestroyed();
  EXPECT_EQ(Count("OnDestroy A"), 1);
  EXPECT_EQ(Count("OnDestroy B"), 1);
  EXPECT_EQ(scene->rootCount(), 0);
  // A component destroyed on its own and with its object, in either order: one OnDestroy.
  Recorder* e = scene->CreateObject("E").AddComponent<Recorder>();
  Recorder* f = scene->CreateObject("F").AddComponent<Recorder>();
  Destroy(*e);
  Destroy(e->gameObject());
  Destroy(f->gameObject());
  Destroy(*f);
  scene->FlushDestroyed();
  EXPECT_EQ(Count("OnDestroy E"), 1);
  EXPECT_EQ(Count("OnDestroy F"), 1);
  EXPECT_EQ(Count("OnDisable F"), 1);
  scene->CreateObject("C").AddComponent<Recorder>();
  // C was never destroyed explicitly, so its two callbacks can come only from the scene's own
  // teardown.
  scene.reset();
  EXPECT_EQ(Count("OnDisable C"), 1);
  EXPECT_EQ(Count("OnDestroy C"), 1);
}

TEST_F(SceneTest, SetParentKeepsOrResetsTheWorldPose) {
  Scene scene;
  GameObject& parent = scene.CreateObject("P");
  parent.transform().position({1, 2, 3});
  parent.transform().eulerAngles({0, 90, 0});
  parent.transform().localScale({2, 2, 2});
  GameObject& child = scene.CreateObject("C");
  child.transform().position({5, 0, 0});
  // With true the world pose is kept and the local one is recomputed, so the parent's offset, turn
  // and scale of 2 must not show in the world values.
  child.transform().SetParent(&parent.transform(), true);
  EXPECT_TRUE(Near(child.transform().position(), {5, 0, 0}));
  EXPECT_TRUE(Near(child.transform().lossyScale(), {1, 1, 1}));
  EXPECT_TRUE(Near(child.transform().eulerAngles(), {0, 0, 0}, 1e-3f));
  EXPECT_EQ(child.transform().Path(), "P/C");

  child.transform().SetParent(nullptr, false);
  // Without a parent, local and world space are the same.
  EXPECT_TRUE(Near(child.transform().position(), child.transform().localPosition()));
  child.transform().localPosition({1, 0, 0});
  child.transform().SetParent(&parent.transform(), false);
  // Local kept: one unit along the parent's x, which is turned 90 degrees about y, scaled 2.
  EXPECT_TRUE(Near(child.transform().position(), {1, 2, 1}));
  EXPECT_TRUE(
      Near(parent.transform().InverseTransformPoint(child.transform().position()), {1, 0, 0}));
  // The child is already below this parent, so the call would close a cycle in the hierarchy.
  EXPECT_THROW(parent.transform().SetParent(&child.transform()), std::logic_error);
}

TEST_F(SceneTest, ReparentingUnderAnInactiveParentDisables) {
  Scene scene;
  GameObject& off = scene.CreateObject("Off");
  off.SetActive(false);
  GameObject& o = scene.CreateObject("O");
  o.AddComponent<Recorder>();
  o.transform().SetParent(&off.transform());
  EXPECT_EQ(Count("OnDisable O"), 1);
  o.transform().SetParent(nullptr);
  // The first OnEnable came when the Recorder was added to the active object; leaving the inactive
  // parent brings the second.
  EXPECT_EQ(Count("OnEnable O"), 2);
}

TEST_F(SceneTest, EulerAnglesReadBackInTheEngineConvention) {
  // Each row: Euler degrees in, the same expected out (in [0, 360)).
  const glm::vec3 cases[] = {{0, 0, 0},    {30, 0, 0},      {0, 45, 0},   {0, 0, 60},
                             {10, 20, 30}, {350, 90.5f, 5}, {270, 10, 0}, {80, 200, 300}};
  for (const glm::vec3 e : cases) {
    Scene scene;
    GameObject& o = scene.CreateObject("O");
    o.transform().eulerAngles(e);
    const glm::vec3 back = o.transform().eulerAngles();
    // Compare as rotations: some triples have two spellings.
    const glm::quat a = EulerToQuat(e), b = EulerToQuat(back);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1 for
    // equal poses.
    EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    // At a pitch of 270 yaw and roll turn about the same axis, so the row {270, 10, 0} is compared
    // only as a rotation.
    if (e.x < 90 || e.x > 270) {
      EXPECT_TRUE(Near(back, e, 1e-2f)) << e.x << "," << e.y;
    }
  }
  // Order: Z, then X, then Y. Forward is -Z; a yaw of 90 turns it to -X.
  Scene scene;
  GameObject& o = scene.CreateObject("O");
  o.transform().eulerAngles({0, 90, 0});
  EXPECT_TRUE(Near(o.transform().forward(), {-1, 0, 0}));
  o.transform().eulerAngles({90, 0, 0});
  EXPECT_TRUE(Near(o.transform().forward(), {0, 1, 0}));
}

TEST_F(SceneTest, InstantiatesPrefabsWithTheirOwnReferences) {
  runtime.LoadScene("Scenes/Board");
  auto prefab = Prefab::Load("Prefabs/Spark");
  Journal().clear();
  GameObject& a = Instantiate(*prefab, {1, 2, 3}, EulerToQuat({0, 90, 0}));
  GameObject& b = Instantiate(*prefab, &GameObject::Find("Floor")->transform());
  EXPECT_EQ(Count("Awake Spark"), 2);
  EXPECT_EQ(Count("Start Spark"), 0);
  auto* ra = a.GetComponent<Recorder>();
  auto* rb = b.GetComponent<Recorder>();
  // Each copy must point to its own Core; a reference shared with the prefab or the other copy
  // would fail one of these two checks.
  EXPECT_EQ(ra->target, a.transform().Find("Core"));
  EXPECT_EQ(rb->target, b.transform().Find("Core"));
  EXPECT_TRUE(Near(a.transform().position(), {1, 2, 3}));
  // Core lies one unit above its root, and a yaw about y leaves that offset unchanged: (1, 2, 3)
  // becomes (1, 3, 3).
  EXPECT_TRUE(Near(ra->target->position(), {1, 3, 3}));
  EXPECT_EQ(b.transform().Path(), "Floor/Spark");
  runtime.Frame();
  EXPECT_EQ(Count("Start Spark"), 2);
}
