/*
 * Lends out prefab instances and takes them back, with one record per instance that says whether
 * it is out and on which spawn. Both Spawn overloads finish in Spawned, which stamps the record
 * with a new spawn number. Handles and delayed despawns keep that number and act only while it
 * still matches the record. A component on each instance calls Forget when the instance is
 * destroyed, so that the records do not outlive their transforms.
 */
#include "platform/pool/SpawnPool.h"

#include <algorithm>
#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/pool/PoolManager.h"

namespace pool {

// Rides on every instance so that an instance destroyed by someone else (a UI holder that
// went away with it) leaves the pool's books instead of dangling there.
class PooledInstance : public engine::Component {
 public:
  PooledInstance(SpawnPool& pool, std::weak_ptr<const char> alive)
      : pool_(&pool), alive_(std::move(alive)) {}
  void OnDestroy() override {
    // The token expires when the pool is destroyed, so an instance that outlives its pool does not
    // touch pool_.
    if (!alive_.expired()) pool_->Forget(transform());
  }

 private:
  SpawnPool* pool_;
  std::weak_ptr<const char> alive_;
};

// The token is tested before owner_ is followed, and the instance address is only compared, not
// read, until a record is found. A handle taken on spawn 5 returns null once the instance is out
// again as spawn 8, because the numbers differ.
engine::Transform* SpawnHandle::instance() const {
  if (pool_.expired() || !owner_) return nullptr;
  const SpawnPool::Instance* rec = owner_->Record(*instance_);
  return rec && rec->spawned && rec->spawn == spawn_ ? instance_ : nullptr;
}

void SpawnHandle::Despawn() const {
  if (engine::Transform* t = instance()) owner_->Despawn(*t);
}

SpawnPool::SpawnPool() = default;

// Covers a pool that registered but never had OnDestroy run; otherwise registered_ is already
// false.
SpawnPool::~SpawnPool() {
  if (registered_) PoolManager::Unregister(*this);
}

// Only stores the settings. Awake reads them to register the pool and make the instances, so
// loading has to come first.
void SpawnPool::Load(engine::Fields& fields) {
  fields.Get("poolName", poolName_);
  std::vector<std::string> paths;
  fields.Get("prefabs", paths);
  for (const auto& path : paths)
    prefabs_.push_back(engine::Prefab::Load(path));
  fields.Get("preload", preload_);
  if (preload_ < 0) fields.Fail("preload", "must not be negative");
}

void SpawnPool::Awake() {
  // The fallback name must be settled before Register, which compares names to detect a pool being
  // replaced.
  if (poolName_.empty()) poolName_ = gameObject().name();
  PoolManager::Register(*this);
  registered_ = true;
  for (const auto& prefab : prefabs_) {
    for (int i = 0; i < preload_; ++i)
      Make(*prefab).gameObject().SetActive(false);
  }
}

void SpawnPool::OnDestroy() {
  if (registered_) PoolManager::Unregister(*this);
  registered_ = false;
  // From here on handles report no instance and PooledInstance stops calling Forget, even while
  // the pool's memory still exists.
  alive_.reset();
}

void SpawnPool::AddPrefab(std::shared_ptr<const engine::Prefab> prefab, int preload) {
  if (!prefab) throw std::invalid_argument("SpawnPool::AddPrefab: no prefab");
  // Taken before the move empties prefab; the entry in prefabs_ keeps the object alive for the
  // loop.
  const auto* p = prefab.get();
  prefabs_.push_back(std::move(prefab));
  for (int i = 0; i < preload; ++i)
    Make(*p).gameObject().SetActive(false);
}

bool SpawnPool::HasPrefab(std::string_view name) const {
  return std::any_of(prefabs_.begin(), prefabs_.end(),
                     [&](const auto& p) { return p->name() == name; });
}

// Matches by address alone. The result points into instances_, so it must not be used after a Make
// or Forget, which can move or erase records.
SpawnPool::Instance* SpawnPool::Record(const engine::Transform& t) {
  for (auto& i : instances_)
    if (i.transform == &t) return &i;
  return nullptr;
}

const SpawnPool::Instance* SpawnPool::Record(const engine::Transform& t) const {
  for (const auto& i : instances_)
    if (i.transform == &t) return &i;
  return nullptr;
}

// Makes an instance and its record but leaves the record unspawned, for preloading or for Spawned
// to finish. Position and rotation go together: rotation is dereferenced whenever position is
// given. Without a parent the instance goes under the pool.
engine::Transform& SpawnPool::Make(const engine::Prefab& prefab, engine::Transform* parent,
                                   const glm::vec3* position, const glm::quat* rotation) {
  engine::Scene& scene = gameObject().scene();
  engine::Transform& under = parent ? *parent : transform();
  engine::GameObject& o = position ? scene.Instantiate(prefab, *position, *rotation, &under)
                                   : scene.Instantiate(prefab, &under);
  // Drops the prefab root's own offset and turn so that the instance sits at the holder's origin;
  // its scale is not touched.
  if (parent) {
    o.transform().localPosition(glm::vec3(0.0f));
    o.transform().localRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
  o.AddComponent<PooledInstance>(*this, alive_);
  // Spawn number 0 stands for not yet spawned, since Spawned increments the counter before using
  // it and so starts at 1.
  instances_.push_back({&o.transform(), prefab.name(), false, 0});
  return o.transform();
}

engine::Transform& SpawnPool::Make(const engine::Prefab& prefab) {
  return Make(prefab, nullptr, nullptr, nullptr);
}

const engine::Prefab& SpawnPool::PrefabNamed(std::string_view name) const {
  auto it = std::find_if(prefabs_.begin(), prefabs_.end(),
                         [&](const auto& p) { return p->name() == name; });
  if (it == prefabs_.end())
    throw std::invalid_argument("pool '" + poolName_ + "' has no prefab '" + std::string(name) +
                                "'");
  return **it;
}

// A destroyed object can still have a record until its PooledInstance removes it, so it must be
// passed over here.
SpawnPool::Instance* SpawnPool::FreeInstance(std::string_view name) {
  for (auto& i : instances_) {
    if (i.prefab == name && !i.spawned && !i.transform->gameObject().IsDestroyed()) return &i;
  }
  return nullptr;
}

// The transform must already have a record. The record is completed before SetActive, so code that
// runs on activation sees a spawned instance, and rec is not used afterwards, when such code may
// have grown instances_ by spawning more.
engine::Transform& SpawnPool::Spawned(engine::Transform& t) {
  Instance* rec = Record(t);
  rec->spawned = true;
  rec->spawn = ++spawns_;
  t.gameObject().SetActive(true);
  return t;
}

engine::Transform& SpawnPool::Spawn(std::string_view name, glm::vec3 position, glm::quat rotation) {
  Instance* free = FreeInstance(name);
  // An unknown name throws in PrefabNamed before anything is instantiated.
  if (!free) return Spawned(Make(PrefabNamed(name), nullptr, &position, &rotation));
  // Placed before it wakes, so OnEnable sees its pose.
  free->transform->position(position);
  free->transform->rotation(rotation);
  return Spawned(*free->transform);
}

engine::Transform& SpawnPool::Spawn(std::string_view name, engine::Transform& parent) {
  Instance* free = FreeInstance(name);
  if (!free) return Spawned(Make(PrefabNamed(name), &parent, nullptr, nullptr));
  engine::Transform& t = *free->transform;
  // Reparented first, because the local pose set next is relative to the new parent, and activated
  // only once it is in place.
  t.SetParent(&parent, false);
  t.localPosition(glm::vec3(0.0f));
  t.localRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  return Spawned(t);
}

// Gives an empty handle for a transform that is not currently spawned here. The const_cast is
// needed because the handle may later despawn through owner_.
SpawnHandle SpawnPool::Handle(engine::Transform& instance) const {
  SpawnHandle h;
  const Instance* rec = Record(instance);
  if (!rec || !rec->spawned) return h;
  h.pool_ = alive_;
  h.owner_ = const_cast<SpawnPool*>(this);
  h.instance_ = &instance;
  h.spawn_ = rec->spawn;
  return h;
}

void SpawnPool::Despawn(engine::Transform& instance) {
  Instance* rec = Record(instance);
  if (!rec || !rec->spawned) {
    platform::Log::Warning("pool '" + poolName_ + "': '" + instance.gameObject().name() +
                           "' is not a spawned instance; not despawned");
    return;
  }
  // Cleared before deactivation, so a second Despawn made while that runs ends in the warning
  // above.
  rec->spawned = false;
  engine::GameObject& o = instance.gameObject();
  if (o.IsDestroyed()) {  // going with its new parent; nothing to take back
    Forget(instance);
    return;
  }
  o.SetActive(false);
  if (instance.parent() != &transform()) instance.SetParent(&transform(), false);
}

void SpawnPool::Despawn(engine::Transform& instance, float seconds) {
  if (seconds <= 0.0f) {
    Despawn(instance);
    return;
  }
  const Instance* rec = Record(instance);
  if (!rec || !rec->spawned) {
    platform::Log::Warning("pool '" + poolName_ + "': '" + instance.gameObject().name() +
                           "' is not a spawned instance; not despawned");
    return;
  }
  // With a request for 2 seconds at time 10 during spawn 5, the entry is due at 12. If the
  // instance is despawned at 11 and reused as spawn 6, Tick finds 6 instead of 5 and drops the
  // entry.
  delayed_.push_back({&instance, rec->spawn, engine::Time::timeAsDouble() + seconds});
}

void SpawnPool::Tick(double now) {
  // A small slack: sixtieths summed in floating point land a hair short of whole seconds.
  const double slack = 1e-6;
  // Due entries are moved out first, because Despawn can reach Forget, which erases from delayed_
  // and would upset a loop over it.
  std::vector<Delayed> due;
  std::erase_if(delayed_, [&](const Delayed& d) {
    if (d.due > now + slack) return false;
    due.push_back(d);
    return true;
  });
  for (const Delayed& d : due) {
    // Looked up afresh for each entry, since an earlier despawn in this loop may have removed the
    // record.
    Instance* rec = Record(*d.transform);
    if (rec && rec->spawned && rec->spawn == d.spawn) Despawn(*d.transform);
  }
}

bool SpawnPool::IsSpawned(const engine::Transform& instance) const {
  const Instance* rec = Record(instance);
  return rec && rec->spawned;
}

// An empty name counts the instances of all prefabs together.
int SpawnPool::CountSpawned(std::string_view name) const {
  return static_cast<int>(std::count_if(
      instances_.begin(), instances_.end(),
      [&](const Instance& i) { return i.spawned && (name.empty() || i.prefab == name); }));
}

int SpawnPool::CountDespawned(std::string_view name) const {
  return static_cast<int>(std::count_if(
      instances_.begin(), instances_.end(),
      [&](const Instance& i) { return !i.spawned && (name.empty() || i.prefab == name); }));
}

// Pending despawns go with the record, so no entry keeps the address of a transform that is gone.
// Pointers obtained from Record are invalid after this.
void SpawnPool::Forget(engine::Transform& t) {
  std::erase_if(instances_, [&](const Instance& i) { return i.transform == &t; });
  std::erase_if(delayed_, [&](const Delayed& d) { return d.transform == &t; });
}

}  // namespace pool
