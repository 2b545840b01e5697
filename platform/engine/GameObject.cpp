/*
 * Owns the components of a scene node and tells the scene when they come, go or change activity.
 * Callbacks are started through the scene, and an object under construction holds them back until
 * its loader is done.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
  // Every component leaves the scene's tracking while it still exists, before the vector frees it.
  for (auto& c : components_)
    scene_->Untrack(*c);
  components_.clear();
}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent_) {
    if (!t->owner_->activeSelf_) return false;
  }
  return true;
}

void GameObject::SetActive(bool value) {
  if (value == activeSelf_) return;
  // Comparing before and after matters under an inactive parent: the flag changes but the
  // effective state does not, so the scene is not told.
  const bool was = activeInHierarchy();
  activeSelf_ = value;
  const bool now = activeInHierarchy();
  if (was != now && !pending_) scene_->HierarchyChanged(*this, now);
}

void GameObject::Attach(std::unique_ptr<Component> component, std::type_index type) {
  AddComponent(std::move(component), ComponentRegistry::NameOf(type));
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component, std::string className) {
  Component* raw = component.get();
  raw->gameObject_ = this;
  raw->className_ = std::move(className);
  components_.push_back(std::move(component));
  // Owner, name and tracking are set before activation, because callbacks may already use them.
  scene_->Track(*raw);
  if (!pending_ && !destroyed_ && activeInHierarchy()) scene_->ActivateComponent(*raw);
  return raw;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
  Scene* scene = Scene::Current();
  return scene ? scene->Find(nameOrPath) : nullptr;
}

}  // namespace engine
