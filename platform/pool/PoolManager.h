// pool::PoolManager: the pools of the running scene by name, and the runtime's pool phase.
// A SpawnPool registers itself when it wakes and leaves when destroyed.
#pragma once

#include <string_view>

namespace engine {
class Runtime;
}

namespace pool {

class SpawnPool;

class PoolManager {
 public:
  static SpawnPool* Find(std::string_view name);
  // Throws std::out_of_range naming the pool when there is none.
  static SpawnPool& Get(std::string_view name);
  // Due despawns of every pool, at the current scaled time.
  static void Tick();
  // Adds Tick to the runtime's pool phase (and registers "SpawnPool" for scene files);
  // returns the phase id.
  static int Install(engine::Runtime& runtime);

  static void Register(SpawnPool& pool);
  static void Unregister(SpawnPool& pool);
};

}  // namespace pool
