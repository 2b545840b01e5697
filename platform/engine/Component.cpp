/*
 * Stores a component's enabled switch and passes changes on to its scene, with do-nothing defaults
 * for loading and messages.
 */
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace engine {

Transform& Component::transform() const {
  return gameObject_->transform();
}

void Component::enabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  if (!gameObject_ || destroyed_) return;
  GameObject& o = *gameObject_;
  // The new flag is already stored; only the activation calls are skipped while the object is
  // inactive, doomed or still being built.
  if (o.pending_ || o.IsDestroyed() || !o.activeInHierarchy()) return;
  if (value)
    o.scene().ActivateComponent(*this);
  else
    o.scene().DeactivateComponent(*this);
}

void Component::Load(Fields& fields) {
  (void)fields;
}

bool Component::OnMessage(const std::string& method, const std::string& text) {
  (void)method;
  (void)text;
  return false;
}

}  // namespace engine
