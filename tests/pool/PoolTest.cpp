/*
 * Runs the engine over a small fixture scene to pin down how a spawn pool hands out instances,
 * takes them back and forgets them. Each test loads the scene afresh and gets its pool by name
 * from the pool manager. Spawned instances come back through a direct despawn, a handle or a
 * delay, and delays only advance when the test runs frames, so the expected moments can be counted
 * exactly.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/pool/PoolManager.h"
#include "platform/pool/SpawnPool.h"

using namespace engine;
using pool::PoolManager;
using pool::SpawnPool;

namespace {

// Records where its object stood each time it woke up.
class PoseProbe : public Component {
 public:
  // Static because the pool builds the probes from JSON and the test never holds one. All probes
  // share the list, so a test has to clear it before counting.
  static inline std::vector<glm::vec3> enabledAt;
  void OnEnable() override { enabledAt.push_back(transform().position()); }
};

class PoolTest : public ::testing::Test {
 protected:
  // The asset root comes first because the scene is loaded by a path under it. Get throws when
  // there is no such pool, so a broken fixture scene fails here and not later through a null
  // pointer.
  void SetUp() override {
    Resources::SetRoot(RG_FIXTURES_DIR "/engine");
    PoolManager::Install(runtime);
    runtime.LoadScene("Scenes/Pool");
    effects = &PoolManager::Get("Effects");
  }
  Runtime runtime;
  // Not owned: the pool lives on an object in the scene and the pointer dangles once that object
  // is destroyed.
  SpawnPool* effects = nullptr;
};

}  // namespace

TEST_F(PoolTest, ASceneAuthoredPoolIsFoundByNameWithItsPreloadedInstances) {
  EXPECT_EQ(effects->poolName(), "Effects");
  EXPECT_TRUE(effects->HasPrefab("effect_hexue"));
  EXPECT_EQ(effects->CountDespawned("effect_hexue"), 1);
  EXPECT_EQ(effects->CountDespawned("effect_shengli"), 1);
  EXPECT_EQ(effects->CountSpawned(), 0);
  EXPECT_EQ(PoolManager::Find("Nope"), nullptr);
  try {
    PoolManager::Get("Nope");
    ADD_FAILURE();
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("'Nope'"), std::string::npos);
  }
  // FlushDestroyed carries out the destruction without running a frame. The pool must take its
  // name out of the manager as it goes, and effects may not be used after this.
  runtime.scene()->Destroy(effects->gameObject());
  runtime.scene()->FlushDestroyed();
  EXPECT_EQ(PoolManager::Find("Effects"), nullptr);
}

TEST_F(PoolTest, SpawnPlacesAnInstanceAndInstancesAreReused) {
  Transform& a = effects->Spawn("effect_hexue", {1, 2, 3}, EulerToQuat({-90, 0, 0}));
  EXPECT_TRUE(a.gameObject().activeInHierarchy());
  EXPECT_NEAR(glm::length(a.position() - glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
  // Euler angles are read back in the range from 0 to 360, so the -90 passed in appears as 270.
  EXPECT_NEAR(a.eulerAngles().x, 270.0f, 1e-3f);
  EXPECT_EQ(effects->CountDespawned("effect_hexue"), 0) << "the preloaded one was taken";

  Transform& b = effects->Spawn("effect_hexue", {0, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_NE(&a, &b) << "a spawned instance is not handed out twice";
  effects->Despawn(a);
  EXPECT_FALSE(a.gameObject().activeSelf());
  Transform& c = effects->Spawn("effect_hexue", {5, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(&c, &a) << "reused";
  // Two were out at the same time, a and b, and c took over a, so the total stays 2 although there
  // were three spawns.
  EXPECT_EQ(effects->CountSpawned("effect_hexue") + effects->CountDespawned("effect_hexue"), 2);

  // Many spawn and despawn rounds never grow the pool past what was out at once.
  for (int i = 0; i < 50; ++i) {
    Transform& t = effects->Spawn("effect_shengli", {0, 0, 0}, glm::quat(1, 0, 0, 0));
    effects->Despawn(t);
  }
  EXPECT_EQ(effects->CountDespawned("effect_shengli"), 1);

  platform::LogCapture log;
  EXPECT_THROW(effects->Spawn("effect_none", {0, 0, 0}, glm::quat(1, 0, 0, 0)),
               std::invalid_argument);
  // a is the instance that c got, so it is out at this point and the first call is a real return.
  effects->Despawn(a);
  effects->Despawn(a);  // already back: logged, nothing else
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "not a spawned instance"));
}

// OnEnable has to see the pose given to Spawn, so the pool must place an instance before it
// activates it. Activated first, the reused probe would record a stale position instead of 2.
TEST_F(PoolTest, AReusedInstanceWakesAtItsNewPose) {
  // The prefab names its component by string, so the type must be registered before an instance is
  // built from it.
  ComponentRegistry::Register<PoseProbe>("PoseProbe");
  effects->AddPrefab(std::make_shared<const Prefab>(
      nlohmann::json::parse(R"({"name": "probe", "components": [{"type": "PoseProbe"}]})"),
      "Prefabs/probe"));
  PoseProbe::enabledAt.clear();
  Transform& t = effects->Spawn("probe", {1, 0, 0}, glm::quat(1, 0, 0, 0));
  effects->Despawn(t);
  effects->Spawn("probe", {2, 0, 0}, glm::quat(1, 0, 0, 0));
  // Exactly two entries also shows that building the first instance did not wake it an extra time
  // at some other pose.
  ASSERT_EQ(PoseProbe::enabledAt.size(), 2u);
  EXPECT_FLOAT_EQ(PoseProbe::enabledAt[0].x, 1.0f);
  EXPECT_FLOAT_EQ(PoseProbe::enabledAt[1].x, 2.0f);
}

TEST_F(PoolTest, ADelayedDespawnHappensOnTheRightFrame) {
  runtime.RunFrames(7);  // start from an arbitrary time
  Transform& t = effects->Spawn("effect_shengli", {0, 0, 0}, glm::quat(1, 0, 0, 0));
  effects->Despawn(t, 2.0f);
  const int spawnedAt = Time::frameCount();
  int goneAt = -1;
  // The limit of 200 frames ends the loop if the despawn never comes; goneAt then stays -1 and the
  // expectation below fails.
  for (int i = 0; i < 200 && goneAt < 0; ++i) {
    runtime.Frame();
    if (!t.gameObject().activeSelf()) goneAt = Time::frameCount();
  }
  EXPECT_EQ(goneAt - spawnedAt, 120) << "two seconds of sixtieths";

  // Scaled time: at half speed the same delay takes twice the frames.
  Time::timeScale(0.5f);
  // At half speed a frame adds 1/120 of a second, so a delay of 1 second needs 120 frames: still
  // active after 119, gone on the next.
  Transform& u = effects->Spawn("effect_shengli", {0, 0, 0}, glm::quat(1, 0, 0, 0));
  effects->Despawn(u, 1.0f);
  runtime.RunFrames(119);
  EXPECT_TRUE(u.gameObject().activeSelf());
  runtime.Frame();
  EXPECT_FALSE(u.gameObject().activeSelf());
  // The scale is set on Time itself and not on this fixture's runtime, so it is put back for the
  // tests that follow.
  Time::timeScale(1.0f);
}

// The first request falls due at frame 120, but the instance is returned by hand at 30 and spawned
// again with a due frame of 30 + 180 = 210. At frame 130 it must still be out, and at 210 it must
// be gone. A request therefore belongs to one spawn, not to the instance.
TEST_F(PoolTest, AnOldDelayedDespawnDoesNotCutShortALaterSpawn) {
  Transform& t = effects->Spawn("effect_hexue", {0, 0, 0}, glm::quat(1, 0, 0, 0));
  effects->Despawn(t, 2.0f);
  runtime.RunFrames(30);
  effects->Despawn(t);  // early, by hand
  Transform& again = effects->Spawn("effect_hexue", {0, 0, 0}, glm::quat(1, 0, 0, 0));
  // With a different instance the stale request could not touch it and the rest would prove
  // nothing, so the test stops here.
  ASSERT_EQ(&again, &t);
  effects->Despawn(again, 3.0f);
  runtime.RunFrames(100);  // past the first request's moment
  EXPECT_TRUE(again.gameObject().activeSelf());
  runtime.RunFrames(80);
  EXPECT_FALSE(again.gameObject().activeSelf());
}

TEST_F(PoolTest, AHolderShowsAnInstanceWithoutOwningIt) {
  Transform& holder = GameObject::Find("Holder")->transform();
  holder.position({10, 0, 0});
  Transform& t = effects->Spawn("effect_hexue", holder);
  EXPECT_EQ(t.parent(), &holder);
  EXPECT_NEAR(t.position().x, 10.0f, 1e-5f);
  // A handle stands for this one spawn. It goes dead when the spawn ends, even if the same
  // instance is handed out again.
  pool::SpawnHandle handle = effects->Handle(t);
  EXPECT_TRUE(handle.IsSpawned());

  // Despawned (here through the holder's handle): back under the pool, the handle goes dead.
  handle.Despawn();
  EXPECT_EQ(t.parent(), &effects->transform());
  EXPECT_FALSE(handle.IsSpawned());
  Transform& again = effects->Spawn("effect_hexue", holder);
  EXPECT_EQ(&again, &t);
  handle.Despawn();  // an old handle never despawns the new spawn
  EXPECT_TRUE(again.gameObject().activeSelf());

  // The holder destroyed with the instance inside: the pool forgets it and makes a new one.
  effects->Despawn(again, 1.0f);
  // The pending despawn is due after 60 frames, so the 90 run below go past it with its target
  // gone. From here t, again and holder refer to destroyed objects, and only counts and a new
  // spawn are looked at.
  runtime.scene()->Destroy(holder.gameObject());
  runtime.Frame();
  EXPECT_EQ(effects->CountSpawned("effect_hexue") + effects->CountDespawned("effect_hexue"), 0);
  runtime.RunFrames(90);  // the delayed despawn of the destroyed one is dropped safely
  Transform& fresh = effects->Spawn("effect_hexue", {0, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_TRUE(fresh.gameObject().activeInHierarchy());
  EXPECT_FALSE(handle.IsSpawned());
}

// The document is built in memory and "Scenes/BadPool" is only the name passed along with it. The
// error must carry that name, the prefab that could not be loaded and the path of the object
// holding the pool. An exception of another type is not caught here and fails the test.
TEST_F(PoolTest, AFaultyPoolEntryNamesTheSceneFile) {
  const auto doc = nlohmann::json::parse(
      R"({"objects": [{"name": "Effects", "components": [{"type": "SpawnPool",
          "prefabs": ["Prefabs/effect_gone"]}]}]})");
  try {
    BuildScene(doc, "Scenes/BadPool");
    ADD_FAILURE();
  } catch (const SceneError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("Scenes/BadPool"), std::string::npos) << m;
    EXPECT_NE(m.find("Prefabs/effect_gone"), std::string::npos) << m;
    EXPECT_EQ(e.objectPath(), "Effects");
  }
}
