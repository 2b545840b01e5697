/*
 * Checks that scene and prefab documents become live objects, or are refused with a SceneError
 * that tells where the trouble lies. Documents come in as parsed JSON handed to LoadScene or
 * BuildScene, as file paths looked up under the Resources root, or as a Prefab that is
 * instantiated into the current scene. The refusal cases also check that a failed load leaves
 * nothing half built behind. The remaining cases load a good document and read the values back
 * through its components. Component types must be registered and the root set before a load,
 * because documents refer to component types and material files by name.
 */
#include <gtest/gtest.h>

#include "platform/engine/Image.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Text.h"
#include "tests/engine/TestComponents.h"
#include "tests/store/TempDir.h"

#include <filesystem>
#include <fstream>

using namespace engine;
using nlohmann::json;

namespace {

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    enginetest::RegisterTestComponents();
    // Set again for every test, because the test of hostile trees points the root at its own
    // temporary directory.
    Resources::SetRoot(RG_FIXTURES_DIR "/engine");
  }
};

// One row of the table below. The strings are literals, so the pointers stay valid for the whole
// run.
struct BadScene {
  const char* what;
  const char* document;
  // Until an object's own keys and name have been accepted it is known by its index under its
  // parent: the row with the key "activ" expects "A/#0", although that object is called B. Later
  // errors, such as an unknown component type, use the name: "A/B".
  const char* path;   // expected object path in the error ("" for none)
  // A component's field is written after its type, as in "Camera.fov". When the type itself is
  // wrong there is no such name, and the position in the array is used: "components[0].type".
  // Array indexes count from 0, so "Recorder.list[1]" is the second entry.
  const char* field;  // expected field
  const char* words;  // a fragment of the message
};

// Each document holds one fault; the error must name file, object path and field.
const BadScene kBad[] = {
    {"not an object", R"([1, 2])", "", "", "expected a JSON object"},
    {"no objects", R"({"name": "x"})", "", "objects", "expected an array"},
    {"unknown top key", R"({"objects": [], "object": []})", "", "object", "unknown key"},
    {"object without name", R"({"objects": [{"tag": "a"}]})", "#0", "name", "non-empty"},
    {"name with slash", R"({"objects": [{"name": "a/b"}]})", "#0", "name", "'/'"},
    {"unknown object key",
     R"({"objects": [{"name": "A", "children": [{"name": "B", "activ": false}]}]})", "A/#0",
     "activ", "unknown key"},
    {"active not bool", R"({"objects": [{"name": "A", "active": 1}]})", "A", "active", "true"},
    {"bad position", R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})", "A",
     "transform.position", "3 numbers"},
    {"unknown transform key", R"({"objects": [{"name": "A", "transform": {"pos": [1, 2, 3]}}]})",
     "A", "transform.pos", "unknown"},
    {"unknown component type",
     R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
     "A/B", "components[0].type", "unknown component type 'Nope'"},
    {"component without type", R"({"objects": [{"name": "A", "components": [{}]}]})", "A",
     "components[0].type", "expected a text"},
    {"field of wrong type",
     R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider", "size": "big"}]}]})", "A",
     "BoxCollider.size", "3 numbers"},
    {"unknown field",
     R"({"objects": [{"name": "A", "components": [{"type": "Camera", "fov": 40}]}]})", "A",
     "Camera.fov", "unknown field"},
    {"field out of range",
     R"({"objects": [{"name": "A", "components": [{"type": "Camera", "fieldOfView": 0}]}]})", "A",
     "Camera.fieldOfView", "between 0 and 180"},
    {"dangling reference",
     R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "target": "A/Gone"}]}]})",
     "A", "Recorder.target", "no object at path 'A/Gone'"},
    {"reference to an object lacking the component",
     R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "peer": "B"}]},
                     {"name": "B"}]})",
     "A", "Recorder.peer", "has no component Recorder"},
    {"reference of wrong shape",
     R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "list": ["A", 3]}]}]})", "A",
     "Recorder.list[1]", "scene path"},
    {"missing material",
     R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "material": "Materials/Blue"}]}]})",
     "", "", "not found"},
    {"bad mesh shape",
     R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "mesh": {"shape": "cone"}}]}]})",
     "A", "MeshRenderer.mesh.shape", "expected"},
    {"unknown mesh key",
     R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "mesh": {"shape": "box", "sise": [1,1,1]}}]}]})",
     "A", "MeshRenderer.mesh.sise", "unknown"},
};

}  // namespace

TEST_F(LoaderTest, MalformedScenesAreErrorsNamingFileObjectAndField) {
  for (const BadScene& bad : kBad) {
    SCOPED_TRACE(bad.what);
    // Parsed outside the try block, so a slip in the JSON of the table fails the test and is not
    // mistaken for a refusal.
    const json doc = json::parse(bad.document);
    try {
      auto scene = LoadScene(doc, "Scenes/Bad");
      // This records a failure without leaving the loop, so the rows after it are still checked.
      // An exception of another type is not caught and ends the test.
      ADD_FAILURE() << "loaded";
    } catch (const SceneError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("Scenes/Bad"), std::string::npos) << message;
      // An empty string switches the comparison off; it does not demand that the error's path be
      // empty. The same goes for the field below. The missing material row uses this and is judged
      // by its message alone.
      if (*bad.path) {
        EXPECT_EQ(e.objectPath(), bad.path) << message;
      }
      if (*bad.field) {
        EXPECT_EQ(e.field(), bad.field) << message;
      }
      EXPECT_NE(message.find(bad.words), std::string::npos) << message;
    }
  }
  EXPECT_EQ(Scene::Current(), nullptr) << "a failed load leaves no scene behind";
}

TEST_F(LoaderTest, MissingAndUnparsableFilesAreSceneErrors) {
  try {
    // The explicit string_view picks the overload that takes a path and not a parsed document.
    LoadScene(std::string_view("Scenes/Absent"));
    ADD_FAILURE();
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("Scenes/Absent"), std::string::npos);
  }
  try {
    // The loader has to report broken JSON as its own error type, with the reason in the message,
    // so that callers need to catch only SceneError.
    LoadScene(std::string_view("Scenes/Truncated"));
    ADD_FAILURE();
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos) << e.what();
  }
  EXPECT_THROW(Prefab::Load("Prefabs/Absent"), SceneError);
  // A prefab's root must be an object. The array is refused in the constructor, before anything is
  // instantiated.
  EXPECT_THROW(Prefab(json::array(), "Prefabs/X"), SceneError);
}

// A chain of `depth` objects, each the only child of the one before.
json Chain(int depth) {
  // Built from the inside out: each pass wraps what exists so far as the only child of a new
  // object. Chain(1) is a lone object, and Chain(3) is O holding O holding O.
  json object = {{"name", "O"}};
  for (int i = 1; i < depth; ++i)
    object = {{"name", "O"}, {"children", json::array({std::move(object)})}};
  return object;
}

TEST_F(LoaderTest, HostileTreesAreRefusedBeforeTheyExhaustStackOrMemory) {
  // Built in code, past the parser's own limits: the builder holds its own.
  const auto refused = [](const json& doc, const char* words) {
    // Only a SceneError that names the scene and contains the given words counts as a refusal. An
    // unexpected load is recorded as a failure, and the next case still runs.
    try {
      auto scene = BuildScene(doc, "Scenes/Hostile");
      ADD_FAILURE() << words << ": loaded";
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find("Scenes/Hostile"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
    }
  };
  // Forty levels are still accepted and 41 are not, so the pair pins the limit from both sides.
  EXPECT_NO_THROW(BuildScene(json{{"objects", {Chain(40)}}}, "Scenes/Deep"));
  refused(json{{"objects", {Chain(41)}}}, "objects nested deeper than 40 levels");
  refused(json{{"objects", json::array({Chain(3'000)})}}, "nested deeper");
  // The array holds 20,001 copies of the same object, one more than allowed. They are all
  // siblings, so the depth limit plays no part.
  refused(json{{"objects", json(20'001, json{{"name", "A"}})}}, "more than 20000 objects");

  // From a file: 3,000 levels of children, a number beyond double.
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "Scenes");
  std::string deep = R"({"name": "O"})";
  for (int i = 1; i < 3'000; ++i)  // as text: dumping it would itself recurse 3,000 deep
    deep = R"({"name": "O", "children": [)" + deep + "]}";
  // The stream is a temporary, so it is closed and flushed at the end of the statement, before
  // LoadScene reads the file.
  std::ofstream(dir.Path() / "Scenes" / "Deep.json") << R"({"objects": [)" + deep + "]}";
  // The largest double is about 1.8e308. The number must be refused by its place in the document,
  // the y of the position, and not turn into infinity.
  std::ofstream(dir.Path() / "Scenes" / "Huge.json")
      << R"({"objects": [{"name": "A", "transform": {"position": [0, 1e400, 0]}}]})";
  Resources::SetRoot(dir.Path());
  const std::pair<const char*, const char*> files[] = {
      {"Scenes/Deep", "nested deeper than 100 levels"},
      {"Scenes/Huge", "field 'objects[0].transform.position[1]'"}};
  // The deep file is expected to fail on a limit of 100 levels, not on the builder's 40: the text
  // is stopped while it is being read, before BuildScene's own count matters.
  for (const auto& [file, words] : files) {
    try {
      LoadScene(std::string_view(file));
      ADD_FAILURE() << file << ": loaded";
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(Scene::Current(), nullptr);
}

TEST_F(LoaderTest, AFailedInstantiateLeavesTheSceneAsItWas) {
  Scene scene;
  // Makes the local scene current for the test. It must be unset again at the end, because the
  // scene dies with this function and the current pointer would be left dangling.
  Scene::SetCurrent(&scene);
  // The constructor accepts this prefab. The reference to "P/Missing" is only refused when
  // Instantiate runs.
  const Prefab bad(json::parse(R"({"name": "P", "children": [{"name": "Q",
      "components": [{"type": "Recorder", "target": "P/Missing"}]}]})"),
                   "Prefabs/Bad");
  EXPECT_THROW(scene.Instantiate(bad), SceneError);
  // Neither P nor its child Q may remain, though the error lies in Q.
  EXPECT_EQ(scene.objectCount(), 0);
  EXPECT_TRUE(scene.colliders().empty());
  Scene::SetCurrent(nullptr);
}

TEST_F(LoaderTest, ValuesOfEveryShapeRead) {
  const json doc = json::parse(R"({"objects": [{"name": "A",
      "transform": {"position": [1, 2, 3], "rotation": [0, 0, 0, 2], "scale": [2, 2, 2]},
      "components": [{"type": "MeshRenderer", "material": "Materials/Red",
                      "emissionColor": "#00ff0080",
                      "mesh": {"shape": "tube", "points": [[0,0,0],[1,0,0],[2,1,0]], "radius": 0.1}}]}]})");
  auto scene = LoadScene(doc, "Scenes/Values");
  GameObject* a = scene->Find("A");
  ASSERT_NE(a, nullptr);
  // The file gives [0, 0, 0, 2], with w last. Its length is 2, so dividing by it turns w into 1.
  EXPECT_FLOAT_EQ(a->transform().localRotation().w, 1.0f) << "quaternions are normalised";
  auto* r = a->GetComponent<MeshRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->material().name, "Red");
  EXPECT_EQ(r->material().color, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(r->material().pattern, "stripes");
  // "#00ff0080" reads as red, green, blue, alpha: ff is 255, which gives 1, and 80 is 128, which
  // gives 128/255, about 0.502. The component's own value replaces the emission colour from the
  // material file, while colour and pattern still come from the file.
  EXPECT_NEAR(r->material().emissionColor.g, 1.0f, 1e-6f);
  EXPECT_NEAR(r->material().emissionColor.a, 128.0f / 255.0f, 1e-6f);
  ASSERT_NE(r->mesh(), nullptr);
  EXPECT_GT(r->mesh()->triangleCount(), 0u);
}

TEST_F(LoaderTest, SceneTextAndImageElementsRead) {
  const json doc = json::parse(R"({"objects": [
      {"name": "Label", "components": [{"type": "Text", "text": "红包", "fontSize": 32,
                                        "color": "#ffcc00"}]},
      {"name": "Picture", "components": [
          {"type": "Image", "sprite": {"name": "hb_cn", "size": [64, 32]}},
          {"type": "SpriteRenderer", "sprite": "hb_en"}]},
      {"name": "Bad", "active": false, "components": [{"type": "Image", "sprite": {"size": [1, 1]}}]}]})");
  try {
    LoadScene(doc, "Scenes/Elements");
    ADD_FAILURE();
  } catch (const SceneError& e) {
    // The third object is inactive, yet its sprite without a name must still be refused: being
    // inactive does not excuse an object from the checks.
    EXPECT_EQ(e.objectPath(), "Bad");
    EXPECT_EQ(e.field(), "Image.sprite");
  }
  json good = doc;
  // Index 2 is the object called Bad. Without it the same document has to load.
  good["objects"].erase(2);
  auto scene = LoadScene(good, "Scenes/Elements");
  auto* text = scene->Find("Label")->GetComponent<Text>();
  EXPECT_EQ(text->text(), "红包");
  EXPECT_EQ(text->fontSize(), 32);
  auto* image = scene->Find("Picture")->GetComponent<Image>();
  EXPECT_EQ(image->sprite().name, "hb_cn");
  // Takes the size from the sprite, which the document gives as 64 by 32.
  image->SetNativeSize();
  EXPECT_EQ(image->size(), glm::vec2(64, 32));
  // A sprite may be given as a plain name, as here, or as an object with a name and a size, as for
  // the Image.
  EXPECT_EQ(scene->Find("Picture")->GetComponent<SpriteRenderer>()->sprite().name, "hb_en");
}

TEST_F(LoaderTest, RenderersSharingAMaterialFileAreTintedApart) {
  const json doc = json::parse(R"({"objects": [
      {"name": "Rope1", "components": [{"type": "MeshRenderer", "material": "Materials/Red"}]},
      {"name": "Rope2", "components": [{"type": "MeshRenderer", "material": "Materials/Red"}]}]})");
  auto scene = LoadScene(doc, "Scenes/Ropes");
  auto* a = scene->Find("Rope1")->GetComponent<MeshRenderer>();
  auto* b = scene->Find("Rope2")->GetComponent<MeshRenderer>();
  // Each renderer must hold its own material values: tinting a may change neither b nor what a
  // later Material::Load returns. The checks below cover both.
  a->material().SetColor("_Color", {0, 1, 1, 1});
  a->material().SetColor("_EmissionColor", {0, 1, 1, 1});
  EXPECT_EQ(b->material().color, glm::vec4(1, 0, 0, 1));
  // This is the emission colour from the material file, which b must still have.
  EXPECT_EQ(b->material().GetColor("_EmissionColor"), glm::vec4(0.1f, 0, 0, 1));
  EXPECT_EQ(Material::Load("Materials/Red").color, glm::vec4(1, 0, 0, 1));
  // An unknown property name throws, so a misspelt one cannot pass unnoticed.
  EXPECT_THROW(a->material().SetColor("_Glow", {1, 1, 1, 1}), std::invalid_argument);
}
