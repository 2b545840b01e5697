/*
 * Keeps one process-wide list of raw pointers to the registered pools, in registration order, for
 * lookup by name and for ticking in the runtime's pool phase. The list owns nothing, so a pool has
 * to unregister before its memory goes.
 */
#include "platform/pool/PoolManager.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/pool/SpawnPool.h"

namespace pool {

namespace {

std::vector<SpawnPool*>& Pools() {
  static std::vector<SpawnPool*> pools;
  return pools;
}

}  // namespace

SpawnPool* PoolManager::Find(std::string_view name) {
  auto& pools = Pools();
  // Newest first: of two pools with the same name the later one answers, and the earlier one is
  // found again once that has left.
  for (auto it = pools.rbegin(); it != pools.rend(); ++it)
    if ((*it)->poolName() == name) return *it;
  return nullptr;
}

SpawnPool& PoolManager::Get(std::string_view name) {
  if (SpawnPool* p = Find(name)) return *p;
  throw std::out_of_range("no effect pool named '" + std::string(name) + "'");
}

void PoolManager::Tick() {
  const auto pools = Pools();  // a tick may destroy a pool
  const double now = engine::Time::timeAsDouble();
  for (SpawnPool* p : pools) {
    // The pointer is looked up in the live list before it is used, since an earlier tick may have
    // removed its pool.
    if (std::find(Pools().begin(), Pools().end(), p) != Pools().end()) p->Tick(now);
  }
}

int PoolManager::Install(engine::Runtime& runtime) {
  if (!engine::ComponentRegistry::Has("SpawnPool"))
    engine::ComponentRegistry::Register<SpawnPool>("SpawnPool");
  return runtime.AddPhase(engine::Phase::Pool, "effect pool", &PoolManager::Tick);
}

void PoolManager::Register(SpawnPool& pool) {
  if (SpawnPool* same = Find(pool.poolName()); same && same != &pool)
    platform::Log::Warning("a second effect pool named '" + pool.poolName() +
                           "' takes over the name");
  // Removing first keeps a pool from being listed twice; registering again moves it to the end,
  // where Find looks first.
  Unregister(pool);
  Pools().push_back(&pool);
}

void PoolManager::Unregister(SpawnPool& pool) {
  std::erase(Pools(), &pool);
}

}  // namespace pool
