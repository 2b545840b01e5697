// The UI package (assets/FGUI): one input is one file of a small package, its first byte
// choosing which: a component (0) or the package file with its pictures (1). What loads is
// instantiated, every component of it.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/uikit/Package.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/store/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPackage = R"({"name":"Fuzz","images":[{"name":"dot","width":4,"height":4,
  "shapes":[{"type":"ellipse","rect":[0,0,4,4],"fill":"#ffffff"}]}]})";
// Its names must match the other fixtures: "Btn" is the file Root writes and "dot" the image in
// kPackage. Otherwise the references would not resolve.
constexpr const char* kView =
    R"({"size":[750,1334],"children":[{"name":"btnOk","type":"component","src":"Btn","xy":[10,10]},
  {"name":"imgBg","type":"image","src":"dot"},{"name":"list","type":"list","item":"ui://Fuzz/Btn","numItems":3}]})";
constexpr const char* kButton = R"({"extends":"button","size":[100,40],"children":[
  {"name":"title","type":"text","text":"确定"}]})";

// Builds the folder once per process. Btn.json is written only here, since inputs replace just
// package.json and View.json.
const fs::path& Root() {
  static const testing_support::TempDir dir("ropegame-fuzz-package");
  static const bool made = [] {
    fs::create_directories(dir.Path() / "FGUI" / "Fuzz");
    std::ofstream(dir.Path() / "FGUI" / "Fuzz" / "Btn.json") << kButton;
    return true;
  }();
  (void)made;
  return dir.Path();
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// package is loaded.
void Write(const fs::path& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::QuietLog();
  const fs::path folder = Root() / "FGUI" / "Fuzz";
  // An even first byte, such as 4, puts the input in View.json; an odd one, such as 7, in
  // package.json. The other file is rewritten each time because an earlier input may have replaced
  // it.
  if (data[0] % 2 == 0) {
    std::ofstream(folder / "package.json", std::ios::trunc) << kPackage;
    Write(folder / "View.json", data + 1, size - 1);
  } else {
    Write(folder / "package.json", data + 1, size - 1);
    std::ofstream(folder / "View.json", std::ios::trunc) << kView;
  }
  uikit::Packages::SetAssetsRoot(Root());
  try {
    uikit::Package& package = uikit::Packages::Load("FGUI/Fuzz");
    for (const std::string& name : package.ComponentNames())
      package.CreateObject(name);
  } catch (const uikit::PackageError&) {
  }
  // Also reached after a PackageError, so no package carries over into the next input.
  uikit::Packages::Clear();
  return 0;
}
