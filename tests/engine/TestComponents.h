// Small components that record what happened to them, for the engine's tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneLoader.h"

namespace enginetest {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

// Records "<event> <object name>" for each callback; hooks let a test act inside one.
class Recorder : public engine::Component {
 public:
  std::function<void(Recorder&)> onAwake, onStart, onUpdate, onEnable, onDisable, onDestroy;
  int updates = 0;
  engine::Transform* target = nullptr;
  engine::GameObject* other = nullptr;
  Recorder* peer = nullptr;
  std::vector<engine::Transform*> list;
  float speed = 1.0f;

  void Load(engine::Fields& f) override {
    f.Get("target", target);
    f.Get("other", other);
    f.Get("peer", peer);
    f.Get("list", list);
    f.Get("speed", speed);
  }
  void Awake() override { Note("Awake", onAwake); }
  void OnEnable() override { Note("OnEnable", onEnable); }
  void Start() override { Note("Start", onStart); }
  void Update() override {
    ++updates;
    Note("Update", onUpdate);
  }
  void OnDisable() override { Note("OnDisable", onDisable); }
  void OnDestroy() override { Note("OnDestroy", onDestroy); }

 private:
  void Note(const char* what, const std::function<void(Recorder&)>& hook) {
    Journal().push_back(std::string(what) + " " + gameObject().name());
    if (hook) hook(*this);
  }
};

inline void RegisterTestComponents() {
  engine::ComponentRegistry::Register<Recorder>("Recorder");
}

// Index of the first journal line equal to `line`, or -1.
inline int At(const std::string& line) {
  const auto& j = Journal();
  for (std::size_t i = 0; i < j.size(); ++i)
    if (j[i] == line) return static_cast<int>(i);
  return -1;
}

inline int Count(const std::string& line) {
  int n = 0;
  for (const auto& l : Journal())
    n += l == line;
  return n;
}

}  // namespace enginetest
