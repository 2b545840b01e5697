// pool::SpawnPool: a named pool of effect instances made from prefabs ("Effects" holding
// "effect_hexue", ...). Spawn takes a despawned instance of that prefab when there is one and
// instantiates one otherwise; Despawn deactivates it and gives it back, now or after a delay
// of scaled time that the runtime's pool phase counts. A delayed despawn belongs to the spawn
// it was asked for: an instance despawned early and spawned again is not cut short by it.
// Instances live under the pool's object; an instance shown elsewhere (inside a UI holder)
// returns there when despawned, and one destroyed by its new parent is simply forgotten.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace engine {
class Prefab;
}

namespace pool {

class SpawnPool;
class PooledInstance;

// A weak hold on one spawn: Despawn and IsSpawned do nothing once that spawn is over (the
// instance despawned, spawned again, destroyed, or the pool gone). For holders that show an
// effect without owning it.
class SpawnHandle {
 public:
  SpawnHandle() = default;
  engine::Transform* instance() const;  // null once the spawn is over
  bool IsSpawned() const { return instance() != nullptr; }
  void Despawn() const;

 private:
  friend class SpawnPool;
  std::weak_ptr<const char> pool_;
  SpawnPool* owner_ = nullptr;
  engine::Transform* instance_ = nullptr;
  std::uint64_t spawn_ = 0;
};

class SpawnPool : public engine::Component {
 public:
  SpawnPool();
  ~SpawnPool() override;

  // Defaults to the object's name.
  const std::string& poolName() const { return poolName_; }
  void poolName(std::string value) { poolName_ = std::move(value); }

  // Adds a prefab under its own name; `preload` instances are made (inactive) at once.
  void AddPrefab(std::shared_ptr<const engine::Prefab> prefab, int preload = 0);
  bool HasPrefab(std::string_view name) const;

  // An active instance at a world pose. An unknown name throws std::invalid_argument.
  engine::Transform& Spawn(std::string_view name, glm::vec3 position, glm::quat rotation);
  // An active instance under `parent` at its local origin (a UI holder's seam).
  engine::Transform& Spawn(std::string_view name, engine::Transform& parent);
  SpawnHandle Handle(engine::Transform& instance) const;

  // Now: deactivated and back under the pool. A transform that is not a spawned instance of
  // this pool is logged and left alone.
  void Despawn(engine::Transform& instance);
  // After `seconds` of scaled time; 0 or less is now.
  void Despawn(engine::Transform& instance, float seconds);
  bool IsSpawned(const engine::Transform& instance) const;
  int CountSpawned(std::string_view name = {}) const;
  int CountDespawned(std::string_view name = {}) const;

  // Runs every due delayed despawn; the runtime's pool phase calls it through PoolManager.
  void Tick(double now);

  // "poolName", "prefabs" (resource paths), "preload" (instances made per prefab at load).
  void Load(engine::Fields& fields) override;
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class PooledInstance;
  friend class SpawnHandle;
  struct Instance {
    engine::Transform* transform;
    std::string prefab;
    bool spawned = false;
    std::uint64_t spawn = 0;  // which spawn it is on, for delayed despawns and handles
  };
  struct Delayed {
    engine::Transform* transform;
    std::uint64_t spawn;
    double due;
  };
  Instance* Record(const engine::Transform& t);
  const Instance* Record(const engine::Transform& t) const;
  Instance* FreeInstance(std::string_view name);
  const engine::Prefab& PrefabNamed(std::string_view name) const;
  engine::Transform& Make(const engine::Prefab& prefab);
  engine::Transform& Make(const engine::Prefab& prefab, engine::Transform* parent,
                          const glm::vec3* position, const glm::quat* rotation);
  engine::Transform& Spawned(engine::Transform& t);
  void Forget(engine::Transform& t);

  std::string poolName_;
  std::vector<std::shared_ptr<const engine::Prefab>> prefabs_;
  std::vector<Instance> instances_;
  std::vector<Delayed> delayed_;
  std::uint64_t spawns_ = 0;
  int preload_ = 0;
  bool registered_ = false;
  std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
};

}  // namespace pool
