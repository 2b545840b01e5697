/*
 * Keeps one process-wide table that maps class names to factories and C++ types back to names.
 * Creation by name uses the first map; naming a component added by type uses the second, falling
 * back to the demangled type name. All access goes through R(), which fills in the engine's own
 * types on first use.
 */
#include "platform/engine/ComponentRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <unordered_map>

#include "platform/engine/Camera.h"
#include "platform/engine/Image.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/ParticleEmitter.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Text.h"

namespace engine {

namespace {

// The transparent comparator lets a string_view be looked up without building a string.
struct Registry {
  std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
  std::unordered_map<std::type_index, std::string> names;
};

void AddTo(Registry& r, std::string name, std::type_index type, ComponentRegistry::Factory f) {
  // The name is copied here before the next line moves it away. Adding a known class name again
  // replaces its factory.
  r.names[type] = name;
  r.factories[std::move(name)] = std::move(f);
}

template <typename T>
void Builtin(Registry& r, const char* name) {
  AddTo(r, name, typeid(T), [] { return std::make_unique<T>(); });
}

Registry& R() {
  // Building the table inside the function means it is complete before the first Add or lookup,
  // even one made from another static initialiser.
  static Registry registry = [] {
    Registry r;
    Builtin<BoxCollider>(r, "BoxCollider");
    Builtin<Camera>(r, "Camera");
    Builtin<Rigidbody>(r, "Rigidbody");
    Builtin<MeshRenderer>(r, "MeshRenderer");
    Builtin<ParticleEmitter>(r, "ParticleEmitter");
    Builtin<Text>(r, "Text");
    Builtin<Image>(r, "Image");
    Builtin<SpriteRenderer>(r, "SpriteRenderer");
    return r;
  }();
  return registry;
}

}  // namespace

void ComponentRegistry::Add(std::string className, std::type_index type, Factory factory) {
  AddTo(R(), std::move(className), type, std::move(factory));
}

bool ComponentRegistry::Has(std::string_view className) {
  return R().factories.find(className) != R().factories.end();
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view className) {
  auto it = R().factories.find(className);
  if (it == R().factories.end()) return nullptr;
  return it->second();
}

std::string ComponentRegistry::NameOf(std::type_index type) {
  auto& names = R().names;
  if (auto it = names.find(type); it != names.end()) return it->second;
  int status = 0;
  // The result is allocated with malloc, hence the free below; on failure it is null, which free
  // accepts, and the raw type name is used.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  // Drop namespaces: messages read "RopeHandleControl", not "game::RopeHandleControl".
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

// The map is ordered, so the names come back sorted.
std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> names;
  for (const auto& [name, factory] : R().factories)
    names.push_back(name);
  return names;
}

}  // namespace engine
