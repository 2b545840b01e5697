/*
 * Checks who gives a pooled effect back when a UI holder shows it. ShowInHolder stores a spawn
 * handle as the holder's payload, and letting go of that payload despawns the effect, whether it
 * is replaced, removed or destroyed.
 */
#include <gtest/gtest.h>

#include "game/ui/UiEffects.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoader.h"
#include "platform/uikit/Component.h"

TEST(UiEffects, AHolderDespawnsItsPooledEffectWhenRemovedOrDestroyed) {
  // Declared before the box, so it is destroyed after it and the pool is still there when the
  // holders go.
  engine::Scene scene;
  auto* effects = scene.CreateObject("Effects").AddComponent<pool::SpawnPool>();
  effects->AddPrefab(std::make_shared<const engine::Prefab>(
                         nlohmann::json::parse(R"({"name": "effect_yan"})"), "Prefabs/effect_yan"),
                     0);

  uikit::Component box;
  auto& holder = box.Add(std::make_unique<uikit::Graph>());
  engine::Transform& first = effects->Spawn("effect_yan", {0, 0, 0}, glm::quat(1, 0, 0, 0));
  ShowInHolder(holder, effects->Handle(first));
  EXPECT_NE(std::any_cast<pool::SpawnHandle>(&holder.HeldPayload()), nullptr);
  engine::Transform& second = effects->Spawn("effect_yan", {0, 0, 0}, glm::quat(1, 0, 0, 0));
  ShowInHolder(holder, effects->Handle(second));  // replacing gives the first back
  EXPECT_FALSE(effects->IsSpawned(first));
  EXPECT_TRUE(effects->IsSpawned(second));

  // The holder's handle is now out of date. If the pool hands out the same instance again,
  // removing the holder must leave that new use running.
  effects->Despawn(second);  // the pool took it back itself; a reuse is not cut short later
  engine::Transform& reused = effects->Spawn("effect_yan", {0, 0, 0}, glm::quat(1, 0, 0, 0));
  auto removed = holder.RemoveFromParent();
  EXPECT_TRUE(effects->IsSpawned(reused));

  auto& holder2 = box.Add(std::make_unique<uikit::Graph>());
  ShowInHolder(holder2, effects->Handle(reused));
  {
    // The holder moves from the box into this component, whose end of scope destroys both.
    uikit::Component gone;  // destroying the component around the holder
    gone.Add(box.RemoveChild(holder2));
  }
  EXPECT_FALSE(effects->IsSpawned(reused));
}
