/*
 * Checks how packages turn JSON files into live components, and how loading fails. Some tests use
 * the fixture's TestPanel package and compare the built objects with what was authored. Others
 * write small packages into a temporary folder, point the assets root at it and load them; a
 * refused load must throw a PackageError naming the file and the item at fault. The assets root
 * and the loaded packages are shared by the whole process, so a test redirects them only after the
 * base SetUp has run, and the next SetUp puts them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "UikitFixture.h"
#include "platform/base/Log.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Graph.h"
#include "platform/uikit/Group.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/List.h"
#include "platform/uikit/Loader.h"
#include "platform/uikit/ProgressBar.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Transition.h"

using namespace uikit;

using PackageTest = UikitTest;

TEST_F(PackageTest, BuildsComponentsWithTheirAuthoredParts) {
  // The fixture has already loaded the package by its path; Get finds it by name alone.
  Package* pkg = Packages::Get("TestPanel");
  ASSERT_NE(pkg, nullptr);
  EXPECT_TRUE(pkg->HasComponent("TestView"));
  EXPECT_EQ(pkg->GetPicture("face_2")->shapes.size(), 2u);
  EXPECT_EQ(&Packages::Load("FGUI/TestPanel"), pkg) << "a loaded package is reused";

  auto view = Make("TestView");
  EXPECT_EQ(view->Name(), "TestView");
  EXPECT_EQ(view->Size(), (Vec2{750, 1334}));
  EXPECT_NE(view->GetChildAs<Button>("btnOk"), nullptr);
  EXPECT_EQ(view->GetChildAs<Button>("btnOk")->Title(), "确定");
  EXPECT_EQ(view->GetChildAs<Image>("imgBg")->GetPicture()->Url(), "ui://TestPanel/bg");
  EXPECT_FALSE(view->GetChild("imgBg")->Touchable());
  EXPECT_EQ(view->GetChildAs<TextField>("txtTitle")->Text(), "标题");
  EXPECT_EQ(view->GetChildAs<Graph>("n5")->GetGroup(), view->GetChildAs<Group>("groupA"));
  EXPECT_EQ(view->GetChildAs<Loader>("n6")->GetPicture(), pkg->GetPicture("face_2").get());
  // The picture is twice as wide as it is high: at the full width of 100 it is 50 high, which
  // leaves 25 above it.
  const Rect content = view->GetChildAs<Loader>("n6")->ContentRect();
  EXPECT_EQ(content, (Rect{0, 25, 100, 50})) << "scaled to fit, centred";
  EXPECT_EQ(view->GetChildAs<List>("list")->DefaultItem(), "ui://TestPanel/Item");
  EXPECT_FLOAT_EQ(view->GetChildAs<ProgressBar>("proBar")->Value(), 5);
  EXPECT_EQ(view->GetController("c1")->PageCount(), 3);
  EXPECT_NE(view->GetTransition("t1"), nullptr);
  EXPECT_EQ(view->GetTransition("t9"), nullptr);
  // The dot steps down one level, so this finds the title inside the button rather than a child of
  // the view.
  EXPECT_EQ(view->GetChildByPath("btnOk.title")->Name(), "title");
  // An unknown component, or a URL that names a picture, gives null instead of throwing.
  EXPECT_EQ(Packages::CreateObject("TestPanel", "NoSuchView"), nullptr);
  EXPECT_EQ(Packages::CreateObjectFromUrl("ui://TestPanel/face_1"), nullptr) << "a picture";
}

TEST_F(PackageTest, ParsesItemUrls) {
  struct Case {
    const char* url;
    bool ok;
    const char* package;
    const char* item;
  };
  // A URL needs the scheme, a package and an item, with nothing after the item. An empty part, a
  // missing scheme or a further slash is refused, and the last two fields are then not compared.
  const Case cases[] = {
      {"ui://MainPanel/face_2", true, "MainPanel", "face_2"},
      {"ui://MainPanel/", false, "", ""},
      {"ui:///face_2", false, "", ""},
      {"MainPanel/face_2", false, "", ""},
      {"ui://MainPanel/a/b", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    const auto parsed = Packages::ParseUrl(c.url);
    EXPECT_EQ(parsed.has_value(), c.ok) << c.url;
    if (parsed) {
      EXPECT_EQ(parsed->package, c.package);
      EXPECT_EQ(parsed->item, c.item);
    }
  }
}

TEST_F(PackageTest, ALoaderWithAnUnknownUrlShowsNothingAndSaysSo) {
  platform::LogCapture log;
  Loader l;
  l.SetSize(10, 10);
  // On a live loader an unknown picture only logs a warning and leaves it empty, whereas the same
  // mistake written in a package file fails the whole load.
  l.SetUrl("ui://TestPanel/face_9");
  EXPECT_EQ(l.GetPicture(), nullptr);
  EXPECT_EQ(l.ContentRect(), Rect{});
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "face_9"));
  // An earlier bad URL must not stick: the next valid one shows its picture.
  l.SetUrl("ui://TestPanel/face_1");
  EXPECT_NE(l.GetPicture(), nullptr);
}

TEST_F(PackageTest, RefusesPathsOutsideTheAssets) {
  // The three paths climb out at once, start from the filesystem root, and enter a folder before
  // climbing past it.
  for (const char* path : {"../FGUI/TestPanel", "/etc", "FGUI/../../x"}) {
    EXPECT_THROW(Packages::Load(path), PackageError) << path;
  }
  try {
    // This path stays inside the assets but has no package. The exception type is the same, and
    // its message must repeat the path.
    Packages::Load("FGUI/Missing");
    FAIL();
  } catch (const PackageError& e) {
    EXPECT_NE(std::string(e.what()).find("FGUI/Missing"), std::string::npos);
  }
}

// A component laid out larger than it was authored (a taller, wider screen): anchored children
// follow its edges, in the picture and under the finger, and keep their authored X and Y.
TEST_F(PackageTest, AnchoredChildrenFollowTheEdgesOfTheirComponent) {
  auto view = Make("Anchored");
  // The extra 200 is shared out by anchor: a child kept to the far edge moves by all of it, a
  // centred one by half. So "bottom" goes from (10, 170) to (210, 370), and "mid" from (40, 90) to
  // (140, 190).
  view->SetSize(300, 400);  // 200 wider and taller
  struct Case {
    const char* name;
    Rect at;
  };
  const Case cases[] = {
      {"dim", {0, 0, 300, 400}},       // stretches both ways
      {"top", {110, 10, 20, 20}},      // the component's default: centred across, from the top
      {"mid", {140, 190, 20, 20}},     // centred both ways
      {"bottom", {210, 370, 20, 20}},  // kept to the right and bottom edges
      {"left", {0, 50, 10, 10}},       // its own x over the default
      {"btnGo", {0, 100, 200, 80}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(view->GetChild(c.name)->WorldRect(), c.at) << c.name;
  // Position still reads the authored value; the anchor offset shows up only in the world
  // rectangle.
  EXPECT_EQ(view->GetChild("bottom")->Position(), (Vec2{10, 170}));

  Component& shown = root().Add(std::move(view));
  // Hit testing must use the shifted place: "bottom" now covers 210 to 230 across and 370 to 390
  // down. Its authored spot falls to "dim", which fills the component.
  EXPECT_EQ(tap::TapAt(root(), {220, 380}), shown.GetChild("bottom"));
  EXPECT_EQ(tap::TapAt(root(), {20, 180}), shown.GetChild("dim")) << "its old place";
  EXPECT_TRUE(tap::Tap(root(), shown, "btnGo").reached);

  // Transitions move in authored units, from the anchored place.
  shown.GetTransition("t0")->Play();
  Frames(1.1f);
  // The transition's move of 20 comes on top of the anchored x: 210 becomes 230.
  EXPECT_EQ(shown.GetChild("bottom")->WorldRect(), (Rect{230, 370, 20, 20}));

  // Back at the authored size no offset is left, so "mid" returns to its authored (40, 90) and
  // "dim" shrinks with the component.
  shown.SetSize(100, 200);
  EXPECT_EQ(shown.GetChild("dim")->WorldRect(), (Rect{0, 0, 100, 200}));
  EXPECT_EQ(shown.GetChild("mid")->WorldRect(), (Rect{40, 90, 20, 20}));
}

// A package with one component file; every case must fail naming the file and the item.
struct BadCase {
  const char* name;
  const char* packageJson;
  // An owning string, unlike the package text, because one case builds its JSON at run time.
  std::string viewJson;
  // Each fragment is searched for on its own, so their order does not matter.
  std::vector<const char*> expected;  // fragments of the message
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class BadPackage : public UikitTest, public ::testing::WithParamInterface<BadCase> {
 protected:
  void SetUp() override {
    // The base set-up must come first: it clears the packages and points the assets root at the
    // shared fixtures, which would undo the redirect at the end of this method.
    UikitTest::SetUp();
    // The case name keeps the folders apart, so cases run in parallel processes do not delete each
    // other's files.
    dir = std::filesystem::path(::testing::TempDir()) / ("uikit_" + std::string(GetParam().name));
    // Clears whatever an interrupted earlier run may have left behind.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "FGUI" / "Bad");
    // Each stream is a temporary, so its file is flushed and closed at the end of the statement,
    // before the test loads it.
    std::ofstream(dir / "FGUI" / "Bad" / "package.json") << GetParam().packageJson;
    std::ofstream(dir / "FGUI" / "Bad" / "View.json") << GetParam().viewJson;
    // A valid button, for the cases whose list needs an item that resolves.
    std::ofstream(dir / "FGUI" / "Bad" / "Btn.json") << R"({"extends":"button","size":[10,10]})";
    Packages::SetAssetsRoot(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    UikitTest::TearDown();
  }
  std::filesystem::path dir;
};

TEST_P(BadPackage, FailsNamingTheFileAndItem) {
  try {
    Packages::Load("FGUI/Bad");
    FAIL() << "loaded";
  } catch (const PackageError& e) {
    const std::string message = e.what();
    for (const char* fragment : GetParam().expected)
      EXPECT_NE(message.find(fragment), std::string::npos) << message << "\n  lacks: " << fragment;
  }
  EXPECT_EQ(Packages::Get("Bad"), nullptr) << "nothing half-loaded stays";
}

// A valid package with one picture, so a case that uses it fails because of its view. Cases about
// package.json bring their own text.
const char* kPkg = R"({"name":"Bad","images":[{"name":"dot","width":4,"height":4,
  "shapes":[{"type":"ellipse","rect":[0,0,4,4],"fill":"#ffffff"}]}]})";

// Child and item numbers in messages count from zero, so "item #1" is the second one. 4294967298
// is 2^32 + 2, which would become a plausible 2 if cut to 32 bits. 1e400 is too large for a double
// and is reported as an overflow, whereas 1e300 fits a double but not a float and is reported
// against its field. The titleOnNonButton case also nests View in itself, so it relies on the
// button error being reported ahead of the containment error.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPackage,
    ::testing::Values(
        BadCase{
            "malformedView", kPkg, R"({"children": [)", {"FGUI/Bad/View.json", "malformed JSON"}},
        BadCase{"malformedPackage", "{name", "{}", {"FGUI/Bad/package.json", "malformed JSON"}},
        BadCase{"missingType",
                kPkg,
                R"({"children":[{"name":"btnA"}]})",
                {"FGUI/Bad/View.json", "child \"btnA\"", "missing field 'type'"}},
        BadCase{"unknownType",
                kPkg,
                R"({"children":[{"name":"s","type":"slider"}]})",
                {"View.json", "child \"s\"", "'type' must be one of"}},
        BadCase{"unnamedChild",
                kPkg,
                R"({"children":[{"type":"text"}]})",
                {"View.json", "child #0", "has no name"}},
        BadCase{"transitionMissingChild",
                kPkg,
                R"({"children":[{"name":"a","type":"text"}],"transitions":[{"name":"t0","items":[
                   {"target":"a","type":"alpha","to":1},{"target":"nope","type":"alpha","to":1}]}]})",
                {"View.json", "transition \"t0\", item #1", "\"nope\""}},
        BadCase{"badUrl",
                kPkg,
                R"({"children":[{"name":"n0","type":"loader","url":"Bad/dot"}]})",
                {"View.json", "child \"n0\"", "bad URL 'Bad/dot'"}},
        BadCase{"urlToMissingPicture",
                kPkg,
                R"({"children":[{"name":"n0","type":"loader","url":"ui://Bad/face"}]})",
                {"View.json", "child \"n0\"", "names no picture"}},
        BadCase{"listItemNotAComponent",
                kPkg,
                R"({"children":[{"name":"list","type":"list","item":"ui://Bad/dot"}]})",
                {"View.json", "child \"list\"", "names no component"}},
        BadCase{"missingComponent",
                kPkg,
                R"({"children":[{"name":"btnGo","type":"component","src":"Nope"}]})",
                {"View.json", "child \"btnGo\"", "no component \"Nope\""}},
        BadCase{"containsItself",
                kPkg,
                R"({"children":[{"name":"me","type":"component","src":"View"}]})",
                {"View.json", "contains itself"}},
        BadCase{
            "numberOutOfRange",
            kPkg,
            R"({"children":[{"name":"l","type":"list","item":"ui://Bad/Btn","lineItemCount":4294967298}]})",
            {"View.json", "child \"l\"", "'lineItemCount' is out of range"}},
        BadCase{
            "tooManyListItems",
            kPkg,
            R"({"children":[{"name":"l","type":"list","item":"ui://Bad/Btn","numItems":500000}]})",
            {"View.json", "child \"l\"", "'numItems' is over 1000"}},
        BadCase{"numberPastADouble",
                kPkg,
                R"({"children":[{"name":"g","type":"graph","xy":[1,1e400]}]})",
                {"FGUI/Bad/View.json", "field 'children[0].xy[1]'", "number overflow"}},
        BadCase{"numberPastAFloat",
                kPkg,
                R"({"children":[{"name":"g","type":"graph","alpha":1e300}]})",
                {"View.json", "child \"g\"", "'alpha'"}},
        BadCase{"nestedTooDeep",
                kPkg,
                "{\"children\":[{\"name\":\"g\",\"type\":\"graph\",\"xy\":" +
                    std::string(50000, '[') + std::string(50000, ']') + "}]}",
                {"View.json", "nested deeper than 100 levels"}},
        BadCase{"groupsInARing",
                kPkg,
                R"({"children":[{"name":"a","type":"group","group":"b"},
                   {"name":"b","type":"group","group":"a"},{"name":"t","type":"text","group":"a"}]})",
                {"View.json", "its groups contain each other"}},
        BadCase{"titleOnNonButton",
                kPkg,
                R"({"children":[{"name":"x","type":"component","src":"View","title":"a"}]})",
                {"View.json", "child \"x\"", "need a button"}},
        BadCase{"unknownField",
                kPkg,
                R"({"children":[{"name":"t","type":"text","sise":[1,2]}]})",
                {"View.json", "child \"t\"", "unknown field 'sise'"}},
        BadCase{"badAnchor",
                kPkg,
                R"({"children":[{"name":"g","type":"graph","anchor":{"y":"up"}}]})",
                {"View.json", "child \"g\", anchor", "'y' must be one of top, middle"}},
        BadCase{"badChildAnchor",
                kPkg,
                R"({"childAnchor":{"x":"center","h":"left"}})",
                {"View.json", "childAnchor", "unknown field 'h'"}},
        BadCase{"badColour",
                kPkg,
                R"({"children":[{"name":"g","type":"graph","fill":"red"}]})",
                {"View.json", "child \"g\"", "'fill'"}},
        BadCase{"badPair",
                kPkg,
                R"({"children":[{"name":"g","type":"graph","xy":[1]}]})",
                {"View.json", "child \"g\"", "'xy' must be two numbers"}},
        BadCase{"missingGroup",
                kPkg,
                R"({"children":[{"name":"g","type":"graph","group":"gx"}]})",
                {"View.json", "child \"g\"", "no group \"gx\""}},
        BadCase{"missingPage",
                kPkg,
                R"({"controllers":[{"name":"c1","pages":["a"]}],"children":[{"name":"g",
                   "type":"graph","visibleOn":{"controller":"c1","pages":["zz"]}}]})",
                {"View.json", "child \"g\", visibleOn"}},
        BadCase{"nameMismatch", R"({"name":"Other"})", "{}", {"FGUI/Bad/package.json", "'name'"}},
        BadCase{"pictureWithoutShapes",
                R"({"name":"Bad","images":[{"name":"p","width":4,"height":4}]})",
                "{}",
                {"package.json", "image \"p\"", "neither shapes nor a file"}},
        BadCase{"pictureFileEscapes",
                R"({"name":"Bad","images":[{"name":"p","width":4,"height":4,"file":"../p.png"}]})",
                "{}",
                {"package.json", "image \"p\"", "leaves the package folder"}},
        BadCase{"badEase",
                kPkg,
                R"({"children":[{"name":"a","type":"text"}],"transitions":[{"name":"t0","items":[
                   {"target":"a","type":"alpha","to":1,"ease":"Wobbly"}]}]})",
                {"View.json", "transition \"t0\", item #0", "unknown ease 'Wobbly'"}}),
    [](const ::testing::TestParamInfo<BadCase>& p) { return std::string(p.param.name); });

// Components holding components multiply: each of C0..C5 holds ten of the next, a million
// objects from a few hundred bytes. The package is refused at load, naming the component.
TEST_F(PackageTest, ComponentsThatWouldBuildTooManyObjectsAreRefused) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "uikit_multiplying";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "FGUI" / "Many");
  std::ofstream(dir / "FGUI" / "Many" / "package.json") << R"({"name":"Many"})";
  // Writes C0 up to C(levels - 1), each holding fanOut copies of the next. The last one gets no
  // children, which ends the chain.
  const auto write = [&](int levels, int fanOut) {
    for (int i = 0; i < levels; ++i) {
      std::string children;
      for (int k = 0; k < fanOut && i + 1 < levels; ++k) {
        // The comma goes before each entry but the first, since JSON allows no trailing comma.
        children += std::string(k > 0 ? "," : "") + R"({"name":"n)" + std::to_string(k) +
                    R"(","type":"component","src":"C)" + std::to_string(i + 1) + R"("})";
      }
      std::ofstream(dir / "FGUI" / "Many" / ("C" + std::to_string(i) + ".json"))
          << R"({"children":[)" + children + "]}";
    }
  };
  Packages::SetAssetsRoot(dir);
  write(3, 10);
  // Three levels make 1 + 10 + 100 = 111 objects, well within the limits. This also shows that the
  // generated files are valid, so the refusals below come from the limits and not from the JSON.
  ASSERT_NO_THROW(Packages::Load("FGUI/Many"));
  EXPECT_NE(Packages::CreateObject("Many", "C0"), nullptr);
  // A loaded package is reused, so without this the next Load of the same path would not read the
  // new files.
  Packages::Clear();

  // With ten children each, C6 counts 1 object, C5 11, C4 111, C3 1111 and C2 11111, so C2 is the
  // deepest component above 10000. The second case is a single chain of 18 objects, far below that
  // limit, and is stopped by depth alone.
  const std::tuple<int, int, const char*> cases[] = {
      {7, 10, "component \"C2\" would build more than 10000 objects"},
      {18, 1, "component \"C0\" nests components deeper than 16 levels"}};
  for (const auto& [levels, fanOut, words] : cases) {
    // A case with fewer levels than the one before it would otherwise find leftover component
    // files.
    std::filesystem::remove_all(dir / "FGUI" / "Many");
    std::filesystem::create_directories(dir / "FGUI" / "Many");
    std::ofstream(dir / "FGUI" / "Many" / "package.json") << R"({"name":"Many"})";
    write(levels, fanOut);
    try {
      Packages::Load("FGUI/Many");
      // Records the failure and carries on, so the remaining cases and the final clean-up still
      // run; FAIL would return at once.
      ADD_FAILURE() << words << ": loaded";
    } catch (const PackageError& e) {
      EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("FGUI/Many/C"), std::string::npos) << e.what();
    }
    // A refused package must not stay registered, or the next case would be handed it instead of
    // loading its own files.
    EXPECT_EQ(Packages::Get("Many"), nullptr);
  }
  std::filesystem::remove_all(dir);
}
