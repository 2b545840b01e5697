// engine::Scene: the tree of objects the game runs on, with the walks the runtime makes over
// it (Start and Update in scene order, pause notices), deferred destruction and lookups by
// name and path. One scene is current at a time; GameObject::Find and Instantiate use it.
// Walks run over snapshots and removal waits for FlushDestroyed, so callbacks may add,
// destroy, activate and reparent freely.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"

namespace engine {

class BoxCollider;
class Camera;
class Prefab;

class Scene {
 public:
  explicit Scene(std::string name = "Scene");
  // Unloads: OnDisable and OnDestroy of every live component, then frees the tree.
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  static Scene* Current();
  static void SetCurrent(Scene* scene);

  const std::string& name() const { return name_; }

  // A new empty active object (Awake/OnEnable of its components run as they are added).
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // An instance of the prefab under `parent` (null: a root). Awake and OnEnable of its active
  // components run before it returns; Start comes before its first Update.
  GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);
  GameObject& Instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation,
                          Transform* parent = nullptr);

  // Active, not destroyed object by name (first in scene order) or by path from a root.
  GameObject* Find(std::string_view nameOrPath) const;
  // Any object (inactive too) by path from a root.
  GameObject* FindPath(std::string_view path) const;
  GameObject* FindWithTag(std::string_view tag) const;

  template <typename T>
  T* FindObjectOfType() const {
    T* found = nullptr;
    Walk([&](GameObject& o) {
      if (!found) found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }

  // Every T on active, not destroyed objects, in scene order.
  template <typename T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> found;
    Walk([&](GameObject& o) {
      if (o.activeInHierarchy() && !o.IsDestroyed())
        for (T* t : o.GetComponents<T>())
          found.push_back(t);
      return true;
    });
    return found;
  }

  int rootCount() const { return static_cast<int>(roots_.size()); }
  GameObject& GetRoot(int index) const { return *roots_.at(index); }
  int objectCount() const;

  // Deferred: the object (and its subtree) or component stops being found and updated at
  // once and is removed by the next FlushDestroyed (after each runtime phase).
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  void FlushDestroyed();

  // The components phase: pending Starts, then Update of every live component, in order.
  void Update();
  void BroadcastApplicationPause(bool paused);
  // Delivers a named message to the components of the active object `receiver`; false when
  // no such object or no component handled `method`.
  bool SendMessage(std::string_view receiver, const std::string& method, const std::string& text);

  const std::vector<BoxCollider*>& colliders() const { return colliders_; }
  // World bounds of every collider, refreshed when anything has moved since the last call.
  struct ColliderBounds {
    glm::vec3 lo, hi;
    BoxCollider* box;
  };
  const std::vector<ColliderBounds>& colliderBounds() const;
  const std::vector<Camera*>& cameras() const { return cameras_; }

  // Wakes a scene built by BuildScene: Awake/OnEnable for every root in order, so every
  // object is in place before the first Awake. Waking twice does nothing more.
  void Awaken();

 private:
  friend class Transform;
  friend class GameObject;
  friend class Component;
  friend class SceneBuilder;
  friend std::unique_ptr<Scene> BuildScene(const nlohmann::json&, std::string_view);

  void AdoptRoot(std::unique_ptr<GameObject> object);
  // Runs Awake/OnEnable for `root` and its subtree once a loader has finished building it.
  void Activate(GameObject& root);
  void Track(Component& component);
  void Untrack(Component& component);
  void ActivateComponent(Component& component);
  void DeactivateComponent(Component& component);
  // Depth-first over every object; `visit` returns false to stop.
  template <typename F>
  void Walk(F&& visit) const {
    for (const auto& root : roots_) {
      if (!WalkFrom(*root, visit)) return;
    }
  }
  template <typename F>
  static bool WalkFrom(GameObject& o, F& visit) {
    if (!visit(o)) return false;
    for (const auto& child : o.transform_.children_) {
      if (!WalkFrom(*child, visit)) return false;
    }
    return true;
  }
  GameObject& Instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation,
                          Transform* parent, bool placed);
  void CollectLive(std::vector<Component*>& out) const;
  void HierarchyChanged(GameObject& object, bool nowActive);
  void FreeObject(GameObject& object);
  void End(Component& component);  // OnDestroy, once, for a component that woke
  void Unload();

  std::string name_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<GameObject*> doomedObjects_;
  std::vector<Component*> doomedComponents_;
  std::vector<BoxCollider*> colliders_;
  std::vector<Camera*> cameras_;
  mutable std::vector<ColliderBounds> bounds_;
  mutable std::uint64_t boundsEpoch_ = 0;
  mutable bool boundsStale_ = true;
  std::vector<Component*> walk_;  // reused by Update
  bool flushing_ = false;
  bool updating_ = false;
};

// Through the object's own scene.
void Destroy(GameObject& object);
void Destroy(Component& component);
// Into the current scene (or the parent's).
GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject& Instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation,
                        Transform* parent = nullptr);

}  // namespace engine
