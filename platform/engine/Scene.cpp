/*
 * Runs the life cycle of a tree of objects and their components. ActivateComponent,
 * DeactivateComponent and End guard the callbacks with the awake_, live_ and ended_ flags, so
 * Awake and OnDestroy run at most once and OnEnable and OnDisable alternate. Destroy only marks
 * and queues; FlushDestroyed later ends and frees, which keeps the pointers held by a running walk
 * valid until then. Walks that call into components copy the pointers first and test the flags
 * again before a call, because an earlier callback may have changed them.
 */
#include "platform/engine/Scene.h"

#include <algorithm>

#include "platform/base/Guard.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Physics.h"

namespace engine {

namespace {

Scene* g_current = nullptr;

template <typename Method>
void Call(Component& c, Method method, const char* what) {
  platform::Guarded([&] { (c.*method)(); },
                    [&] { return c.ClassName() + "." + what + " on " + c.transform().Path(); });
}

// The object and those of its descendants whose own flags leave them active below it.
void CollectActiveBelow(GameObject& o, std::vector<GameObject*>& out) {
  // The top object goes in whatever its own flag says, so a walk that switches it off still
  // reaches its components.
  out.push_back(&o);
  for (int i = 0; i < o.transform().childCount(); ++i) {
    GameObject& child = o.transform().GetChild(i).gameObject();
    if (child.activeSelf()) CollectActiveBelow(child, out);
  }
}

// Parents come before their children, and inactive objects are included.
void CollectAll(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (int i = 0; i < o.transform().childCount(); ++i)
    CollectAll(o.transform().GetChild(i).gameObject(), out);
}

// A copy, because a callback may add a component and reallocate the owning vector during the loop.
std::vector<Component*> ComponentsOf(const GameObject& o) {
  std::vector<Component*> list;
  list.reserve(o.components().size());
  for (const auto& c : o.components())
    list.push_back(c.get());
  return list;
}

}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
  Unload();
  // Done after Unload, so OnDisable and OnDestroy still find this scene as the current one; the
  // test leaves a different current scene alone.
  if (g_current == this) g_current = nullptr;
}

Scene* Scene::Current() {
  return g_current;
}
void Scene::SetCurrent(Scene* scene) {
  g_current = scene;
}

void Scene::Unload() {
  std::vector<GameObject*> all;
  for (const auto& root : roots_)
    CollectAll(*root, all);
  // Two passes: every OnDisable runs before the first OnDestroy, and nothing is freed until both
  // are through, so an OnDestroy can still reach other objects of the scene.
  for (GameObject* o : all) {
    for (Component* c : ComponentsOf(*o))
      DeactivateComponent(*c);
  }
  for (GameObject* o : all) {
    for (Component* c : ComponentsOf(*o))
      End(*c);
  }
  // Both queues hold raw pointers into the tree, so they are emptied before it is freed.
  doomedObjects_.clear();
  doomedComponents_.clear();
  // Objects made by the callbacks above go too.
  roots_.clear();
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  // Taken before the pointer is moved away; the object itself stays put on the heap, so the
  // reference survives later growth of the list.
  GameObject& ref = *object;
  if (parent) {
    object->transform_.parent_ = parent;
    Transform::Touch();
    parent->children_.push_back(std::move(object));
  } else {
    roots_.push_back(std::move(object));
  }
  return ref;
}

namespace {

GameObject* FindActiveByName(GameObject& o, std::string_view name) {
  // Stopping here hides the whole subtree, which is why testing each object's own flag on the way
  // down from a root is enough to mean active in the hierarchy.
  if (!o.activeSelf() || o.IsDestroyed()) return nullptr;
  if (o.name() == name) return &o;
  for (int i = 0; i < o.transform().childCount(); ++i) {
    if (GameObject* f = FindActiveByName(o.transform().GetChild(i).gameObject(), name)) return f;
  }
  return nullptr;
}

}  // namespace

GameObject* Scene::Find(std::string_view nameOrPath) const {
  // A slash anywhere makes it a path from a root: "/Door" is looked up among the roots, while
  // "Door" is searched for at any depth.
  if (nameOrPath.find('/') != std::string_view::npos) {
    GameObject* o = FindPath(nameOrPath);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  for (const auto& root : roots_) {
    if (GameObject* f = FindActiveByName(*root, nameOrPath)) return f;
  }
  return nullptr;
}

GameObject* Scene::FindPath(std::string_view path) const {
  while (!path.empty() && path.front() == '/')
    path.remove_prefix(1);
  const auto slash = path.find('/');
  // "/A/B/C" splits into the root name "A" and the rest "B/C". Roots may share a name, so one that
  // lacks the rest is passed over for the next.
  const std::string_view first = path.substr(0, slash);
  const std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (const auto& root : roots_) {
    if (root->name() != first) continue;
    Transform* t = root->transform_.Find(rest);
    if (!t) continue;
    GameObject& o = t->gameObject();
    return o.IsDestroyed() ? nullptr : &o;
  }
  return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  Walk([&](GameObject& o) {
    if (o.CompareTag(tag) && !o.IsDestroyed() && o.activeInHierarchy()) found = &o;
    return found == nullptr;
  });
  return found;
}

int Scene::objectCount() const {
  int n = 0;
  Walk([&](GameObject&) {
    ++n;
    return true;
  });
  return n;
}

// Marks the whole subtree so that children drop out of lookups and updates too, but queues only
// the top object, since freeing it frees the rest. Destroying it again, or destroying a child
// afterwards, does nothing.
void Scene::Destroy(GameObject& object) {
  if (object.destroyed_) return;
  std::vector<GameObject*> subtree;
  CollectAll(object, subtree);
  for (GameObject* o : subtree)
    o->destroyed_ = true;
  doomedObjects_.push_back(&object);
}

void Scene::Destroy(Component& component) {
  if (component.destroyed_) return;
  component.destroyed_ = true;
  doomedComponents_.push_back(&component);
}

void Scene::End(Component& c) {
  c.destroyed_ = true;
  // A component that never woke gets no OnDestroy. Setting ended_ before the call keeps a nested
  // End from running it twice.
  if (!c.awake_ || c.ended_) return;
  c.ended_ = true;
  Call(c, &Component::OnDestroy, "OnDestroy");
}

void Scene::FreeObject(GameObject& object) {
  std::vector<GameObject*> subtree;
  CollectAll(object, subtree);
  for (GameObject* o : subtree) {
    for (Component* c : ComponentsOf(*o))
      DeactivateComponent(*c);
  }
  for (GameObject* o : subtree) {
    for (Component* c : ComponentsOf(*o))
      End(*c);
  }
  // Anything in the subtree queued since then goes with it.
  std::erase_if(doomedComponents_,
                [&](Component* c) { return c->transform().IsChildOf(object.transform_); });
  std::erase_if(doomedObjects_,
                [&](GameObject* o) { return o->transform_.IsChildOf(object.transform_); });
  // Read only now, after the callbacks, because one of them may have moved the object to another
  // parent. The list found here owns the object, so erasing its entry frees the subtree.
  Transform* parent = object.transform_.parent_;
  auto& siblings = parent ? parent->children_ : roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&](const std::unique_ptr<GameObject>& p) { return p.get() == &object; });
  if (it != siblings.end()) siblings.erase(it);
}

void Scene::FlushDestroyed() {
  // A nested call leaves the work to the outer loop, which goes on until both queues are empty and
  // so also takes whatever the callbacks destroy meanwhile.
  if (flushing_) return;
  flushing_ = true;
  while (!doomedComponents_.empty() || !doomedObjects_.empty()) {
    if (!doomedComponents_.empty()) {
      Component* c = doomedComponents_.front();
      // Popped before any callback runs, since a callback may append to this queue.
      doomedComponents_.erase(doomedComponents_.begin());
      if (c->live_) {
        c->live_ = false;
        Call(*c, &Component::OnDisable, "OnDisable");
      }
      End(*c);
      GameObject& owner = c->gameObject();
      // Has to happen while the component still exists, because Untrack casts it to find its
      // entries.
      Untrack(*c);
      auto& list = owner.components_;
      auto it = std::find_if(list.begin(), list.end(),
                             [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
      if (it != list.end()) list.erase(it);
      continue;
    }
    GameObject* o = doomedObjects_.front();
    doomedObjects_.erase(doomedObjects_.begin());
    // An ancestor that is going too takes this one with it.
    Transform* p = o->transform_.parent_;
    if (p && p->gameObject().destroyed_) {
      bool ancestorQueued = false;
      // If a child and then its parent were destroyed, both are queued; the child is skipped here
      // and goes when the parent is freed. With no ancestor left in the queue it is freed by
      // itself.
      for (GameObject* d : doomedObjects_)
        ancestorQueued |= o->transform_.IsChildOf(d->transform_);
      if (ancestorQueued) continue;
    }
    FreeObject(*o);
  }
  flushing_ = false;
}

void Scene::AdoptRoot(std::unique_ptr<GameObject> object) {
  object->transform_.parent_ = nullptr;
  Transform::Touch();
  roots_.push_back(std::move(object));
}

void Scene::Activate(GameObject& root) {
  std::vector<GameObject*> all;
  CollectAll(root, all);
  // Cleared on the whole subtree before the first Awake, inactive objects included, as those wake
  // only when they are switched on later.
  for (GameObject* o : all)
    o->pending_ = false;
  if (root.activeInHierarchy()) HierarchyChanged(root, true);
}

void Scene::Awaken() {
  // Copied because an Awake may create new roots and reallocate roots_.
  std::vector<GameObject*> roots;
  for (const auto& r : roots_)
    roots.push_back(r.get());
  for (GameObject* r : roots)
    Activate(*r);
}

void Scene::HierarchyChanged(GameObject& object, bool nowActive) {
  std::vector<GameObject*> affected;
  CollectActiveBelow(object, affected);
  for (GameObject* o : affected) {
    for (Component* c : ComponentsOf(*o)) {
      if (nowActive) {
        // Tested for each component, since a callback earlier in this loop may have switched the
        // object off or destroyed it. The other branch needs no test: DeactivateComponent ignores
        // what is not live.
        if (o->activeInHierarchy() && !o->destroyed_) ActivateComponent(*c);
      } else {
        DeactivateComponent(*c);
      }
    }
  }
}

void Scene::ActivateComponent(Component& c) {
  GameObject& o = c.gameObject();
  // Awake depends on the object, not on enabled_, so a disabled component on an active object
  // still wakes.
  if (!c.awake_ && !c.destroyed_) {
    c.awake_ = true;
    Call(c, &Component::Awake, "Awake");
  }
  // Evaluated after Awake, which may itself disable or destroy the component or switch its object
  // off. live_ is set before the call so that a nested activation does not repeat OnEnable.
  if (c.enabled_ && !c.live_ && !c.destroyed_ && !o.destroyed_ && o.activeInHierarchy()) {
    c.live_ = true;
    Call(c, &Component::OnEnable, "OnEnable");
  }
}

void Scene::DeactivateComponent(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  Call(c, &Component::OnDisable, "OnDisable");
}

const std::vector<Scene::ColliderBounds>& Scene::colliderBounds() const {
  // Rebuilt when the Transform epoch has moved on or a component was tracked or untracked;
  // otherwise the cached list is returned. The caller gets a reference to that cache, so a later
  // call may rewrite it.
  if (boundsStale_ || boundsEpoch_ != Transform::Epoch()) {
    bounds_.clear();
    for (BoxCollider* box : colliders_) {
      box->Refresh();
      bounds_.push_back({box->worldMin_, box->worldMax_, box});
    }
    boundsEpoch_ = Transform::Epoch();
    boundsStale_ = false;
  }
  return bounds_;
}

void Scene::Track(Component& component) {
  boundsStale_ = true;
  if (auto* box = dynamic_cast<BoxCollider*>(&component)) colliders_.push_back(box);
  if (auto* cam = dynamic_cast<Camera*>(&component)) cameras_.push_back(cam);
}

void Scene::Untrack(Component& component) {
  boundsStale_ = true;
  // For a component of another type the cast gives null, which matches nothing because Track
  // stores no nulls.
  std::erase(colliders_, dynamic_cast<BoxCollider*>(&component));
  std::erase(cameras_, dynamic_cast<Camera*>(&component));
}

void Scene::CollectLive(std::vector<Component*>& out) const {
  out.clear();
  struct Rec {
    static void Go(const GameObject& o, std::vector<Component*>& out) {
      // Ends the descent, so components below an inactive or destroyed object are left out as
      // well.
      if (!o.activeSelf() || o.IsDestroyed()) return;
      for (const auto& c : o.components())
        if (c->isActiveAndEnabled()) out.push_back(c.get());
      for (int i = 0; i < o.transform().childCount(); ++i)
        Go(o.transform().GetChild(i).gameObject(), out);
    }
  };
  for (const auto& root : roots_)
    Rec::Go(*root, out);
}

void Scene::Update() {
  if (updating_) return;
  updating_ = true;
  std::vector<Component*> walk;
  // Borrows the buffer kept from the last frame to reuse its capacity; it is handed back at the
  // end.
  walk.swap(walk_);
  CollectLive(walk);
  // All pending Starts run before the first Update. A component added by one of these callbacks is
  // not in the snapshot, so its Start waits for the next call.
  for (Component* c : walk) {
    if (c->live_ && !c->started_ && !c->destroyed_ && !c->gameObject().destroyed_) {
      c->started_ = true;
      Call(*c, &Component::Start, "Start");
    }
  }
  for (Component* c : walk) {
    // Checked afresh because a Start or an earlier Update may have disabled or destroyed this one.
    if (c->live_ && c->started_ && !c->destroyed_ && !c->gameObject().destroyed_)
      Call(*c, &Component::Update, "Update");
  }
  walk.swap(walk_);
  updating_ = false;
}

void Scene::BroadcastApplicationPause(bool paused) {
  std::vector<Component*> walk;
  CollectLive(walk);
  for (Component* c : walk) {
    if (!c->live_ || c->destroyed_) continue;
    platform::Guarded(
        [&] { c->OnApplicationPause(paused); },
        [&] { return c->ClassName() + ".OnApplicationPause on " + c->transform().Path(); });
  }
}

bool Scene::SendMessage(std::string_view receiver, const std::string& method,
                        const std::string& text) {
  GameObject* o = Find(receiver);
  if (!o) return false;
  bool handled = false;
  // Each live component is offered the message, even after another has handled it.
  for (Component* c : ComponentsOf(*o)) {
    if (!c->live_ || c->destroyed_) continue;
    // A receiver whose handler threw did receive it; the guard has logged the error.
    if (!platform::Guarded(
            [&] { handled |= c->OnMessage(method, text); },
            [&] { return c->ClassName() + "." + method + " on " + c->transform().Path(); }))
      handled = true;
  }
  return handled;
}

void Destroy(GameObject& object) {
  object.scene().Destroy(object);
}
void Destroy(Component& component) {
  component.gameObject().scene().Destroy(component);
}

}  // namespace engine
