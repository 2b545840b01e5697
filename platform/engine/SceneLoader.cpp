/*
 * Turns parsed JSON into live game objects. BuildScene checks the document's top level, then
 * SceneBuilder walks each root depth first, making objects, setting transforms and handing each
 * component a Fields view of its own JSON. References met on the way are queued in a shared
 * LoadContext, and Resolve fills them once the whole tree stands. Only then are the objects
 * attached to the scene, so a fault while building drops the partial tree and leaves the scene
 * without it. Scene::Instantiate runs the same builder for a prefab, then attaches, places and
 * activates the result.
 */
#include "platform/engine/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "platform/engine/Resources.h"
#include "platform/engine/Transform.h"

namespace engine {

using nlohmann::json;

namespace {

// Skips the parts that are empty. With all four given the text reads "Scenes/A: object
// 'Canvas/Title', field 'Text.fontSize': expected an integer"; with no object path it goes from
// the file straight to the field.
std::string Describe(const std::string& file, const std::string& objectPath,
                     const std::string& field, const std::string& problem) {
  std::string m = file;
  if (!objectPath.empty()) m += ": object '" + objectPath + "'";
  if (!field.empty()) m += ", field '" + field + "'";
  return m + ": " + problem;
}

// Far beyond what a scene or prefab needs; they keep a bad file from exhausting the stack (the
// tree is built and walked recursively) or the memory.
constexpr int kMaxObjectDepth = 40;
constexpr int kMaxObjects = 20'000;

}  // namespace

// The base class is initialised first, so Describe still sees the full strings before the members
// move them away.
SceneError::SceneError(std::string file, std::string objectPath, std::string field,
                       std::string problem)
    : std::runtime_error(Describe(file, objectPath, field, problem)),
      file_(std::move(file)),
      objectPath_(std::move(objectPath)),
      field_(std::move(field)) {}

namespace detail {

// State shared by the Fields objects of one load: the file name for errors, the references still
// to be filled, and the index they are looked up in.
struct LoadContext {
  // One reference waiting for its target. objectPath and field say where it was written, for the
  // error text; path is what it points to.
  struct Pending {
    std::string objectPath, field, path, typeName;
    // Writes through a pointer to the component's slot, so that slot must stay at its address
    // until Resolve has run.
    std::function<bool(GameObject&)> resolve;
  };
  std::string file;
  std::vector<Pending> refs;
  // Full path to object. The pointers own nothing; the objects belong to the tree under
  // construction.
  std::unordered_map<std::string, GameObject*> byPath;
};

}  // namespace detail

// ---------------------------------------------------------------- Fields

Fields::Fields(const json& fields, detail::LoadContext& context, std::string objectPath,
               std::string component)
    : fields_(fields),
      context_(context),
      objectPath_(std::move(objectPath)),
      component_(std::move(component)) {}

// Defined here because the header only forward-declares LoadContext.
const std::string& Fields::file() const {
  return context_.file;
}

// Does not mark the key as read, so a key that is merely tested still counts as unknown in Unread.
bool Fields::Has(std::string_view key) const {
  return fields_.is_object() && fields_.contains(key);
}

// The single point where keys are marked as read, which Unread relies on. The pointer leads into
// the JSON document and is valid only as long as that document lives. Fields over a value that is
// not an object behave as if every key were absent.
const json* Fields::Take(std::string_view key) {
  if (!fields_.is_object()) return nullptr;
  auto it = fields_.find(key);
  if (it == fields_.end()) return nullptr;
  read_.emplace_back(key);
  return &*it;
}

// Prefixes the key with the component, giving "Text.fontSize"; content files have no component and
// report the bare key.
void Fields::Fail(std::string_view key, std::string_view problem) const {
  throw SceneError(context_.file, objectPath_,
                   component_.empty() ? std::string(key) : component_ + "." + std::string(key),
                   std::string(problem));
}

// Meaningful only after the reader has taken its fields, since until then known keys look unread
// too. An empty result means that nothing was left over.
std::string Fields::Unread() const {
  if (!fields_.is_object()) return {};
  for (auto it = fields_.begin(); it != fields_.end(); ++it) {
    if (std::find(read_.begin(), read_.end(), it.key()) == read_.end()) return it.key();
  }
  return {};
}

// No coercion: 0, 1 and "true" are refused.
void Fields::Read(std::string_view key, const json& v, bool& out) const {
  if (!v.is_boolean()) Fail(key, "expected true or false");
  out = v.get<bool>();
}

// A number written as 3.0 is a JSON float and is refused, even though its value is whole.
void Fields::Read(std::string_view key, const json& v, int& out) const {
  if (!v.is_number_integer()) Fail(key, "expected an integer");
  const auto n = v.get<long long>();
  // Compared while still a long long, so 3000000000 is reported instead of being cut down to an
  // int.
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
    Fail(key, "integer out of range");
  out = static_cast<int>(n);
}

// Whole numbers are accepted too, so 1 and 1.0 read alike.
void Fields::Read(std::string_view key, const json& v, double& out) const {
  if (!v.is_number()) Fail(key, "expected a number");
  out = v.get<double>();
  if (!std::isfinite(out)) Fail(key, "expected a finite number");
}

// Goes through the double overload to share its type and finiteness checks.
void Fields::Read(std::string_view key, const json& v, float& out) const {
  double d = 0.0;
  Read(key, v, d);
  out = static_cast<float>(d);
}

void Fields::Read(std::string_view key, const json& v, std::string& out) const {
  if (!v.is_string()) Fail(key, "expected a text");
  out = v.get<std::string>();
}

namespace {

// Accepts lo to hi numbers and writes them to out, which needs room for hi floats. Entries beyond
// the array's length keep what the caller put there, which is how a colour without alpha keeps 1.
// On failure some entries may already be written, so callers pass a local buffer.
bool Numbers(const json& v, std::size_t lo, std::size_t hi, float* out) {
  if (!v.is_array() || v.size() < lo || v.size() > hi) return false;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    const double d = v[i].get<double>();
    if (!std::isfinite(d)) return false;
    out[i] = static_cast<float>(d);
  }
  return true;
}

// Takes either letter case; -1 marks a character that is not a hex digit.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void Fields::Read(std::string_view key, const json& v, glm::vec2& out) const {
  float f[2];
  if (!Numbers(v, 2, 2, f)) Fail(key, "expected an array of 2 numbers");
  out = {f[0], f[1]};
}

void Fields::Read(std::string_view key, const json& v, glm::vec3& out) const {
  float f[3];
  if (!Numbers(v, 3, 3, f)) Fail(key, "expected an array of 3 numbers");
  out = {f[0], f[1], f[2]};
}

// Text colours are scaled from 0-255 to 0-1, while array values are taken as they stand. A text
// that matches neither hex form ends in the Fail below the loop.
void Fields::Read(std::string_view key, const json& v, glm::vec4& out) const {
  if (v.is_string()) {  // "#rrggbb" or "#rrggbbaa"
    const std::string s = v.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha starts at 1 and is overwritten only by the nine-character form.
      float c[4] = {0, 0, 0, 1};
      bool ok = true;
      // Steps over one digit pair at a time, past the '#'. "#ff8000" gives pairs at i = 0, 2 and
      // 4, so c becomes 1, 128/255 (about 0.502), 0, with alpha still 1.
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = Hex(s[i + 1]), lo = Hex(s[i + 2]);
        if (hi < 0 || lo < 0) ok = false;
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        out = {c[0], c[1], c[2], c[3]};
        return;
      }
    }
    Fail(key, "expected a colour \"#rrggbb\", \"#rrggbbaa\" or an array of 3 or 4 numbers");
  }
  float f[4] = {0, 0, 0, 1};
  if (!Numbers(v, 3, 4, f)) Fail(key, "expected an array of 3 or 4 numbers");
  out = {f[0], f[1], f[2], f[3]};
}

// The array's length picks the meaning: three numbers are Euler degrees, four are a quaternion.
void Fields::Read(std::string_view key, const json& v, glm::quat& out) const {
  float f[4];
  if (!Numbers(v, 3, 4, f))
    Fail(key, "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
  if (v.size() == 3) {
    out = EulerToQuat({f[0], f[1], f[2]});
    return;
  }
  // The file puts w last but the glm constructor takes it first, so [0, 0, 0, 1] becomes the
  // identity.
  const glm::quat q(f[3], f[0], f[1], f[2]);
  // Must come before normalize, which divides by the length.
  if (glm::length(q) < 1e-6f) Fail(key, "quaternion of zero length");
  out = glm::normalize(q);
}

// Elements are read into a separate vector that replaces out at the end, so a bad element leaves
// out untouched. Each one goes through the scalar overload under an indexed key, so the error
// names "ids[2]" and not just "ids". The other vector overloads work the same way.
void Fields::Read(std::string_view key, const json& v, std::vector<int>& out) const {
  if (!v.is_array()) Fail(key, "expected an array of integers");
  std::vector<int> r(v.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    Read(std::string(key) + "[" + std::to_string(i) + "]", v[i], r[i]);
  out = std::move(r);
}

void Fields::Read(std::string_view key, const json& v, std::vector<float>& out) const {
  if (!v.is_array()) Fail(key, "expected an array of numbers");
  std::vector<float> r(v.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    Read(std::string(key) + "[" + std::to_string(i) + "]", v[i], r[i]);
  out = std::move(r);
}

void Fields::Read(std::string_view key, const json& v, std::vector<std::string>& out) const {
  if (!v.is_array()) Fail(key, "expected an array of texts");
  std::vector<std::string> r(v.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    Read(std::string(key) + "[" + std::to_string(i) + "]", v[i], r[i]);
  out = std::move(r);
}

// Each element is itself an array of three numbers, read by the vec3 overload.
void Fields::Read(std::string_view key, const json& v, std::vector<glm::vec3>& out) const {
  if (!v.is_array()) Fail(key, "expected an array of [x, y, z] points");
  std::vector<glm::vec3> r(v.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    Read(std::string(key) + "[" + std::to_string(i) + "]", v[i], r[i]);
  out = std::move(r);
}

// Queues the reference instead of looking it up, because its target may come later in the file.
// The component prefix is added now, as this Fields object is gone by the time Resolve reports an
// error.
void Fields::Defer(std::string field, std::string path, std::string typeName, Resolver resolver) {
  context_.refs.push_back({objectPath_, component_.empty() ? field : component_ + "." + field,
                           std::move(path), std::move(typeName), std::move(resolver)});
}

// ---------------------------------------------------------------- building

class SceneBuilder {
 public:
  // Serves one file: the path index, the queued references and the object count span all Build
  // calls made on it.
  SceneBuilder(Scene& scene, std::string file) : scene_(scene) { context_.file = std::move(file); }

  // Builds one object and, by recursion, its children, and returns it to the caller unattached. An
  // empty parentPath means a root, whose path is just its name.
  std::unique_ptr<GameObject> Build(const json& j, const std::string& parentPath, std::size_t index,
                                    int depth = 0) {
    // Stands in for the path until the name has been read: "#2" for the third root, "Canvas/#0"
    // for the first child of Canvas.
    const std::string here = parentPath.empty() ? "#" + std::to_string(index)
                                                : parentPath + "/#" + std::to_string(index);
    if (!j.is_object()) Fail(here, "", "expected an object");
    // Roots have depth 0, so depths 0 to 39 pass and the first object at depth 40 fails, reported
    // against its parent's children. Checked before recursing further.
    if (depth >= kMaxObjectDepth)
      Fail(parentPath, "children",
           "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    // Counts over the whole file, not per parent: object 20000 is built and the next one fails.
    if (++objects_ > kMaxObjects)
      Fail(here, "", "more than " + std::to_string(kMaxObjects) + " objects in the file");
    // Rejects misspelt keys, which would otherwise be ignored silently.
    for (auto it = j.begin(); it != j.end(); ++it) {
      static const char* kKeys[] = {"name", "tag", "active", "transform", "components", "children"};
      if (std::none_of(std::begin(kKeys), std::end(kKeys),
                       [&](const char* k) { return it.key() == k; }))
        Fail(here, it.key(), "unknown key");
    }
    auto name = j.find("name");
    if (name == j.end() || !name->is_string() || name->get<std::string>().empty())
      Fail(here, "name", "expected a non-empty text");
    const std::string nm = name->get<std::string>();
    // The slash separates names in paths; an object "a/b" could not be told from a child b of a.
    if (nm.find('/') != std::string::npos) Fail(here, "name", "a name cannot contain '/'");
    const std::string path = parentPath.empty() ? nm : parentPath + "/" + nm;

    auto object = std::make_unique<GameObject>(scene_, nm);
    // Set before the components are added below.
    object->pending_ = true;
    // emplace keeps the first entry, so when two siblings share a name, references to that path
    // reach the one written first. Parents are entered before their children.
    context_.byPath.emplace(path, object.get());

    if (auto t = j.find("tag"); t != j.end()) {
      if (!t->is_string()) Fail(path, "tag", "expected a text");
      object->tag(t->get<std::string>());
    }
    if (auto a = j.find("active"); a != j.end()) {
      if (!a->is_boolean()) Fail(path, "active", "expected true or false");
      object->activeSelf_ = a->get<bool>();
    }
    // Read before the components, so the transform already has its authored values when their Load
    // runs.
    if (auto t = j.find("transform"); t != j.end()) ReadTransform(*t, path, object->transform_);

    if (auto cs = j.find("components"); cs != j.end()) {
      if (!cs->is_array()) Fail(path, "components", "expected an array");
      for (std::size_t i = 0; i < cs->size(); ++i)
        AddComponent((*cs)[i], path, i, *object);
    }
    if (auto ch = j.find("children"); ch != j.end()) {
      if (!ch->is_array()) Fail(path, "children", "expected an array");
      for (std::size_t i = 0; i < ch->size(); ++i) {
        auto child = Build((*ch)[i], path, i, depth + 1);
        // The links are written directly on both sides, and Touch follows the change of parent, as
        // it does in Scene::Instantiate.
        child->transform_.parent_ = &object->transform_;
        Transform::Touch();
        object->transform_.children_.push_back(std::move(child));
      }
    }
    return object;
  }

  // Call once after the last Build, when every path of the file is known, so references can point
  // forwards, backwards or to their own object. Paths are looked up only among the objects of this
  // file.
  void Resolve() {
    for (auto& ref : context_.refs) {
      std::string path = ref.path;
      // Leading slashes are optional: "/Canvas/Title" finds "Canvas/Title". An empty path finds
      // nothing, as names cannot be empty.
      while (!path.empty() && path.front() == '/')
        path.erase(0, 1);
      auto it = context_.byPath.find(path);
      if (it == context_.byPath.end())
        Fail(ref.objectPath, ref.field, "no object at path '" + ref.path + "'");
      // False means that the object exists but lacks the wanted component.
      if (!ref.resolve(*it->second))
        Fail(ref.objectPath, ref.field,
             "object '" + ref.path + "' has no component " + ref.typeName);
    }
    context_.refs.clear();
  }

  [[noreturn]] void Fail(const std::string& path, const std::string& field,
                         const std::string& problem) const {
    throw SceneError(context_.file, path, field, problem);
  }

 private:
  void ReadTransform(const json& t, const std::string& path, Transform& tr) {
    if (!t.is_object()) Fail(path, "transform", "expected an object");
    Fields f(t, context_, path, "transform");
    // Starts from the current values, so a part absent from the file keeps its default. The
    // setters run only after all keys have been checked.
    glm::vec3 position = tr.localPosition_, scale = tr.localScale_;
    glm::quat rotation = tr.localRotation_;
    f.Get("position", position);
    f.Get("rotation", rotation);
    f.Get("scale", scale);
    if (auto extra = f.Unread(); !extra.empty()) Fail(path, "transform." + extra, "unknown key");
    tr.localPosition(position);
    tr.localRotation(rotation);
    tr.localScale(scale);
  }

  // Creates the component by its type name, hands it to the object, then lets it load its own
  // fields. A fault is reported under its slot, such as "components[1].type", until the type is
  // known, and under the type name after that.
  void AddComponent(const json& c, const std::string& path, std::size_t index, GameObject& object) {
    const std::string slot = "components[" + std::to_string(index) + "]";
    if (!c.is_object()) Fail(path, slot, "expected an object");
    auto type = c.find("type");
    if (type == c.end() || !type->is_string()) Fail(path, slot + ".type", "expected a text");
    const std::string typeName = type->get<std::string>();
    std::unique_ptr<Component> component = ComponentRegistry::Create(typeName);
    if (!component) Fail(path, slot + ".type", "unknown component type '" + typeName + "'");
    // Ownership passes to the object here; component is empty afterwards, and raw is what the rest
    // uses.
    Component* raw = object.AddComponent(std::move(component), typeName);

    Fields fields(c, context_, path, typeName);
    // The type was fetched straight from the JSON, so it is marked as read here; otherwise Unread
    // would report it as unknown.
    fields.Raw("type");
    if (const json* e = fields.Raw("enabled")) {
      if (!e->is_boolean()) Fail(path, typeName + ".enabled", "expected true or false");
      raw->enabled_ = e->get<bool>();
    }
    try {
      raw->Load(fields);
    } catch (const SceneError& e) {
      // An error about this file already names its object and field, so it passes through
      // unchanged. SceneError has to be caught before std::exception, its base, or it would be
      // wrapped a second time.
      if (e.file() == context_.file) throw;
      Fail(path, typeName, e.what());  // another file's fault, reached from this component
    } catch (const std::exception& e) {
      Fail(path, typeName, e.what());
    }
    // Runs after Load, when the component has asked for all the keys it knows.
    if (auto extra = fields.Unread(); !extra.empty())
      Fail(path, typeName + "." + extra, "unknown field");
  }

  Scene& scene_;
  detail::LoadContext context_;
  int objects_ = 0;
};

// ---------------------------------------------------------------- scenes and prefabs

void ReadContent(const json& document, std::string_view file,
                 const std::function<void(Fields&)>& read) {
  // A private context with no objects in it: it supplies the file name and catches queued
  // references.
  detail::LoadContext context;
  context.file = std::string(file);
  if (!document.is_object()) throw SceneError(context.file, "", "", "expected a JSON object");
  Fields fields(document, context, "", "");
  read(fields);
  if (auto extra = fields.Unread(); !extra.empty())
    throw SceneError(context.file, "", extra, "unknown field");
  // There is no tree to resolve against, so a reference with a path is an error. A null one is
  // never queued and passes.
  if (!context.refs.empty())
    throw SceneError(context.file, "", context.refs.front().field, "references need a scene");
}

std::unique_ptr<Scene> BuildScene(const json& document, std::string_view file) {
  const std::string f(file);
  if (!document.is_object()) throw SceneError(f, "", "", "expected a JSON object");
  for (auto it = document.begin(); it != document.end(); ++it) {
    if (it.key() != "name" && it.key() != "objects")
      throw SceneError(f, "", it.key(), "unknown key");
  }
  // The default name is the part after the last slash: "Scenes/MainGame" gives "MainGame", and a
  // file without a slash keeps its full name.
  std::string name =
      f.substr(f.find_last_of('/') == std::string::npos ? 0 : f.find_last_of('/') + 1);
  if (auto n = document.find("name"); n != document.end()) {
    if (!n->is_string()) throw SceneError(f, "", "name", "expected a text");
    name = n->get<std::string>();
  }
  auto objects = document.find("objects");
  if (objects == document.end() || !objects->is_array())
    throw SceneError(f, "", "objects", "expected an array of objects");

  auto scene = std::make_unique<Scene>(name);
  {
    SceneBuilder builder(*scene, f);
    // Roots stay in this local list until Resolve succeeds; if anything throws before that, they
    // are destroyed with it and the scene adopts none.
    std::vector<std::unique_ptr<GameObject>> roots;
    for (std::size_t i = 0; i < objects->size(); ++i)
      roots.push_back(builder.Build((*objects)[i], "", i));
    builder.Resolve();
    for (auto& r : roots)
      scene->AdoptRoot(std::move(r));
  }
  return scene;
}

std::unique_ptr<Scene> LoadScene(const json& document, std::string_view file) {
  auto scene = BuildScene(document, file);
  // Made current before waking, so that callbacks run with this scene as the current one.
  Scene::SetCurrent(scene.get());
  scene->Awaken();
  return scene;
}

std::unique_ptr<Scene> LoadScene(std::string_view resourcePath) {
  std::shared_ptr<const json> doc;
  try {
    doc = Resources::LoadJson(resourcePath);
  } catch (const ResourceError& e) {
    // Turns the resource error into a SceneError, so callers have one type to catch for a bad
    // scene file.
    throw SceneError(std::string(resourcePath), "", "", e.what());
  }
  return LoadScene(*doc, resourcePath);
}

Prefab::Prefab(json document, std::string file)
    : Prefab(std::make_shared<const json>(std::move(document)), std::move(file)) {}

// Checks just the root's shape and name. Everything deeper is checked by the builder at each
// Instantiate, so a prefab can load and still throw there.
Prefab::Prefab(std::shared_ptr<const json> document, std::string file)
    : document_(std::move(document)), file_(std::move(file)) {
  if (!document_ || !document_->is_object())
    throw SceneError(file_, "", "", "a prefab is one object");
  auto n = document_->find("name");
  if (n == document_->end() || !n->is_string() || n->get<std::string>().empty())
    throw SceneError(file_, "", "name", "expected a non-empty text");
  name_ = n->get<std::string>();
}

std::shared_ptr<const Prefab> Prefab::Load(std::string_view resourcePath) {
  std::shared_ptr<const json> doc;
  try {
    doc = Resources::LoadJson(resourcePath);
  } catch (const ResourceError& e) {
    throw SceneError(std::string(resourcePath), "", "", e.what());
  }
  return std::make_shared<const Prefab>(std::move(doc), std::string(resourcePath));
}

GameObject& Scene::Instantiate(const Prefab& prefab, Transform* parent) {
  // With placed false the position and rotation passed here are ignored, and the prefab keeps its
  // authored transform.
  return Instantiate(prefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), parent, false);
}

GameObject& Scene::Instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation,
                               Transform* parent) {
  return Instantiate(prefab, position, rotation, parent, true);
}

// The other overloads end here. Building and resolving come before any change to the scene's tree,
// so a faulty prefab throws with nothing attached.
GameObject& Scene::Instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation,
                               Transform* parent, bool placed) {
  if (parent && &parent->gameObject().scene() != this)
    throw std::logic_error("Instantiate: the parent belongs to another scene");
  SceneBuilder builder(*this, prefab.file());
  std::unique_ptr<GameObject> object = builder.Build(prefab.document(), "", 0);
  builder.Resolve();
  // Taken before the pointer is moved; the object itself stays at the same address under its new
  // owner.
  GameObject& ref = *object;
  if (parent) {
    object->transform_.parent_ = parent;
    Transform::Touch();
    parent->children_.push_back(std::move(object));
  } else {
    AdoptRoot(std::move(object));
  }
  // Done after the parent is linked, so the setters see the final hierarchy. The scale stays as
  // authored.
  if (placed) {
    ref.transform().position(position);
    ref.transform().rotation(rotation);
  }
  // Last, so that activation finds the object resolved, attached and placed.
  Activate(ref);
  return ref;
}

GameObject& Instantiate(const Prefab& prefab, Transform* parent) {
  // A parent decides the scene; the current scene is asked for only without one.
  Scene* scene = parent ? &parent->gameObject().scene() : Scene::Current();
  if (!scene) throw std::logic_error("Instantiate: no current scene");
  return scene->Instantiate(prefab, parent);
}

GameObject& Instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation,
                        Transform* parent) {
  Scene* scene = parent ? &parent->gameObject().scene() : Scene::Current();
  if (!scene) throw std::logic_error("Instantiate: no current scene");
  return scene->Instantiate(prefab, position, rotation, parent);
}

}  // namespace engine
