// engine::Component: behaviour attached to a GameObject, with the lifecycle games expect.
// Awake runs once when the object is first active (for a loaded scene: every Awake before any
// Start); OnEnable/OnDisable follow activation and the enabled flag; Start runs once before the
// first Update; OnDestroy runs when a destroyed object is finally removed (end of the phase).
// Every callback is called through the runtime's exception guard.
#pragma once

#include <string>

namespace engine {

class GameObject;
class Transform;
class Fields;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  // The registered class name ("BoxCollider", "RopeHandleControl").
  const std::string& ClassName() const { return className_; }

  bool enabled() const { return enabled_; }
  void enabled(bool value);
  bool isActiveAndEnabled() const { return live_; }
  bool IsDestroyed() const { return destroyed_; }

  // Authored fields of a scene or prefab file; references are filled in once the whole file
  // has been built. A field the file holds but Load does not read is reported as an error.
  virtual void Load(Fields& fields);

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  // A host answer sent to this object by name; return true when `method` is handled here.
  virtual bool OnMessage(const std::string& method, const std::string& text);

 private:
  friend class GameObject;
  friend class Scene;
  friend class SceneBuilder;
  GameObject* gameObject_ = nullptr;
  std::string className_;
  bool enabled_ = true;
  bool awake_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not since
  bool started_ = false;
  bool destroyed_ = false;
  bool ended_ = false;  // OnDestroy ran
};

}  // namespace engine
