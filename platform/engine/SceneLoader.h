// Scene and prefab files (JSON, docs/scene-format.md): the object tree with names, tags,
// activity, transforms and components with their authored fields. Components are made by
// class name through the ComponentRegistry; references to other objects are scene paths,
// resolved after the whole file is built. Any fault is a SceneError naming the file, the
// object path and the field; a file that fails leaves the scene as it was.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace engine {

class SceneError : public std::runtime_error {
 public:
  SceneError(std::string file, std::string objectPath, std::string field, std::string problem);
  const std::string& file() const { return file_; }
  const std::string& objectPath() const { return objectPath_; }
  const std::string& field() const { return field_; }

 private:
  std::string file_, objectPath_, field_;
};

namespace detail {
struct LoadContext;
template <typename T>
struct IsPointerVector : std::false_type {};
template <typename T>
struct IsPointerVector<std::vector<T*>> : std::true_type {};
}  // namespace detail

// The authored fields of one component while its file loads. Get leaves the slot as it is
// when the field is absent; a field of the wrong shape is a SceneError.
class Fields {
 public:
  Fields(const nlohmann::json& fields, detail::LoadContext& context, std::string objectPath,
         std::string component);

  bool Has(std::string_view key) const;

  // Values: bool, int, float, double, std::string, glm::vec2/3/4 (colours are vec4 with an
  // optional alpha), glm::quat (Euler degrees [x,y,z] or [x,y,z,w]), and vectors of int,
  // float, std::string and glm::vec3. References: GameObject*, Transform* or a component
  // pointer (the first such component on the object at that path), and vectors of those;
  // a reference is a scene path text or null.
  template <typename T>
  void Get(std::string_view key, T& slot) {
    const nlohmann::json* value = Take(key);
    if (!value) return;
    if constexpr (std::is_pointer_v<T>) {
      Reference(key, *value, slot);
    } else if constexpr (detail::IsPointerVector<T>::value) {
      if (!value->is_array()) Fail(key, "expected an array of scene paths");
      slot.assign(value->size(), nullptr);
      for (std::size_t i = 0; i < value->size(); ++i)
        Reference(std::string(key) + "[" + std::to_string(i) + "]", (*value)[i], slot[i]);
    } else {
      Read(key, *value, slot);
    }
  }

  // A nested object field read with the same rules (its unknown keys are errors too).
  template <typename Read>
  void Object(std::string_view key, Read&& read) {
    const nlohmann::json* value = Take(key);
    if (!value) return;
    if (!value->is_object()) Fail(key, "expected an object");
    Fields nested(*value, context_, objectPath_, component_ + "." + std::string(key));
    read(nested);
    if (auto extra = nested.Unread(); !extra.empty()) nested.Fail(extra, "unknown field");
  }

  // The raw value (marked as read), or null when absent.
  const nlohmann::json* Raw(std::string_view key) { return Take(key); }
  [[noreturn]] void Fail(std::string_view key, std::string_view problem) const;
  const std::string& file() const;
  const std::string& objectPath() const { return objectPath_; }

  // Used by the loader: the first key present that no Get read, or empty.
  std::string Unread() const;

 private:
  const nlohmann::json* Take(std::string_view key);

  void Read(std::string_view key, const nlohmann::json& v, bool& out) const;
  void Read(std::string_view key, const nlohmann::json& v, int& out) const;
  void Read(std::string_view key, const nlohmann::json& v, float& out) const;
  void Read(std::string_view key, const nlohmann::json& v, double& out) const;
  void Read(std::string_view key, const nlohmann::json& v, std::string& out) const;
  void Read(std::string_view key, const nlohmann::json& v, glm::vec2& out) const;
  void Read(std::string_view key, const nlohmann::json& v, glm::vec3& out) const;
  void Read(std::string_view key, const nlohmann::json& v, glm::vec4& out) const;
  void Read(std::string_view key, const nlohmann::json& v, glm::quat& out) const;
  void Read(std::string_view key, const nlohmann::json& v, std::vector<int>& out) const;
  void Read(std::string_view key, const nlohmann::json& v, std::vector<float>& out) const;
  void Read(std::string_view key, const nlohmann::json& v, std::vector<std::string>& out) const;
  void Read(std::string_view key, const nlohmann::json& v, std::vector<glm::vec3>& out) const;

  using Resolver = std::function<bool(GameObject&)>;  // false: object lacks the type
  void Defer(std::string field, std::string path, std::string typeName, Resolver resolver);

  template <typename T>
  void Reference(std::string_view key, const nlohmann::json& v, T*& slot) {
    slot = nullptr;
    if (v.is_null()) return;
    if (!v.is_string()) Fail(key, "expected a scene path text or null");
    T** target = &slot;
    if constexpr (std::is_same_v<T, GameObject>) {
      Defer(std::string(key), v.get<std::string>(), "GameObject", [target](GameObject& o) {
        *target = &o;
        return true;
      });
    } else if constexpr (std::is_same_v<T, Transform>) {
      Defer(std::string(key), v.get<std::string>(), "Transform", [target](GameObject& o) {
        *target = &o.transform();
        return true;
      });
    } else {
      static_assert(std::is_base_of_v<Component, T>,
                    "references are objects, transforms or "
                    "components");
      Defer(std::string(key), v.get<std::string>(), ComponentRegistry::NameOf(typeid(T)),
            [target](GameObject& o) {
              *target = o.GetComponent<T>();
              return *target != nullptr;
            });
    }
  }

  const nlohmann::json& fields_;
  detail::LoadContext& context_;
  std::string objectPath_;
  std::string component_;
  std::vector<std::string> read_;
};

// Reads a content file that is not a scene (a material) with the same rules: `read` takes its
// fields, keys it does not read are errors, and errors name `file` and the field.
void ReadContent(const nlohmann::json& document, std::string_view file,
                 const std::function<void(Fields&)>& read);

// A template for objects, loaded from a prefab file; Instantiate builds a fresh copy.
// Its references are paths from the prefab's root object (starting with its name).
class Prefab {
 public:
  Prefab(nlohmann::json document, std::string file);
  Prefab(std::shared_ptr<const nlohmann::json> document, std::string file);
  // By resource path ("Prefabs/Hint"), through the Resources cache.
  static std::shared_ptr<const Prefab> Load(std::string_view resourcePath);

  const std::string& name() const { return name_; }
  const std::string& file() const { return file_; }
  const nlohmann::json& document() const { return *document_; }

 private:
  std::shared_ptr<const nlohmann::json> document_;
  std::string file_;
  std::string name_;
};

// Builds and resolves a scene without waking it (no callbacks yet): Runtime::SetScene or
// Scene::Awaken wakes it once it is current.
std::unique_ptr<Scene> BuildScene(const nlohmann::json& document, std::string_view file);
// Builds a scene, makes it current and wakes it: Awake/OnEnable of every active component
// run after the whole tree is built and resolved, before this returns. `file` names it in
// errors.
std::unique_ptr<Scene> LoadScene(const nlohmann::json& document, std::string_view file);
// By resource path ("Scenes/MainGame"); a missing or unreadable file is a SceneError.
std::unique_ptr<Scene> LoadScene(std::string_view resourcePath);

}  // namespace engine
