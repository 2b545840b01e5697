/*
 * Looks the prefab up before spawning it and schedules the instance's return in the same call, so
 * callers hold nothing and have no cleanup to do.
 */
#include "game/puzzle/Effects.h"

#include <exception>
#include <string>

#include "platform/base/Log.h"
#include "platform/pool/PoolManager.h"
#include "platform/pool/SpawnPool.h"

namespace puzzle {

void SpawnEffect(std::string_view name, glm::vec3 position, glm::quat rotation,
                 float despawnAfter) {
  pool::SpawnPool* effects = pool::PoolManager::Find(kEffectPool);
  if (!effects || !effects->HasPrefab(name)) {
    platform::Log::Warning("没有特效：" + std::string(name));
    return;
  }
  engine::Transform& instance = effects->Spawn(name, position, rotation);
  effects->Despawn(instance, despawnAfter);
}

}  // namespace puzzle
