// engine::GameObject: a named, tagged node of the scene tree carrying a Transform and
// components. Objects are created through their Scene (or loaded, or instantiated from a
// prefab) and destroyed with Destroy, which is deferred to the end of the running phase so
// that walks over the tree are never invalidated.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace engine {

class Scene;

class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void name(std::string value) { name_ = std::move(value); }
  const std::string& tag() const { return tag_; }
  void tag(std::string value) { tag_ = std::move(value); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool value);
  // Destroy was called on this object or an ancestor; it goes at the end of the phase.
  bool IsDestroyed() const { return destroyed_; }

  // Expires when Destroy is called on this object or an ancestor (or it is freed): tie tweens
  // and other deferred work to it so that they never touch a destroyed object.
  std::weak_ptr<const void> LifeToken() const { return life_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component), typeid(T));
    return raw;
  }
  // Adds a component already made (by the registry); returns it.
  Component* AddComponent(std::unique_ptr<Component> component, std::string className);

  // The first component of type T (or derived) that is not being destroyed, or null.
  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->IsDestroyed()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_) {
      if (c->IsDestroyed()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    }
    return found;
  }
  // This object first, then its descendants depth-first; inactive ones only when asked.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (int i = 0; i < transform_.childCount(); ++i) {
      if (T* t = transform_.GetChild(i).gameObject().GetComponentInChildren<T>(includeInactive))
        return t;
    }
    return nullptr;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Active object of the current scene by name, or by path from a root ("Solver/Rope1").
  static GameObject* Find(std::string_view nameOrPath);

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  friend class SceneBuilder;
  void Attach(std::unique_ptr<Component> component, std::type_index type);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool destroyed_ = false;
  bool pending_ = false;  // being built by a loader: no callbacks yet
  std::shared_ptr<const char> life_ = std::make_shared<const char>('\0');
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
