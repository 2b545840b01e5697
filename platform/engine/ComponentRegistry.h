// engine::ComponentRegistry: component types by class name, so scene and prefab files can
// name them ("BoxCollider", "RopeHandleControl"). The engine's own types are registered from
// the start; the game registers its components once at start-up, before loading a scene.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  template <typename T>
  static void Register(std::string className) {
    Add(std::move(className), typeid(T), [] { return std::make_unique<T>(); });
  }
  static void Add(std::string className, std::type_index type, Factory factory);
  static bool Has(std::string_view className);
  // A new component of that class, or null when no such class is registered.
  static std::unique_ptr<Component> Create(std::string_view className);
  // The registered name of a type, else a readable form of its C++ name.
  static std::string NameOf(std::type_index type);
  static std::vector<std::string> Names();
};

}  // namespace engine
