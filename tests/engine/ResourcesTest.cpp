/*
 * Checks how resource paths are resolved under a root, which of them are refused, and when a
 * loaded document is shared. The root is set through a static call and stays in force between
 * tests, so each test sets its own before it loads anything. Loads report a refusal by throwing
 * ResourceError, while Exists answers false for the same path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/engine/Resources.h"

using namespace engine;
namespace fs = std::filesystem;

TEST(Resources, PathsThatLeaveTheRootAreRefused) {
  Resources::SetRoot(RG_FIXTURES_DIR "/engine");
  // Not all of these lead outside once resolved: "Scenes/.." is the root itself, and it is refused
  // all the same.
  const char* refused[] = {"../engine/Notes",
                           "Scenes/../../engine/Notes",
                           "..",
                           "/etc/passwd",
                           "Scenes\\Board",
                           "",
                           "C:/Windows/win.ini",
                           "Scenes/..",
                           "a/../../b"};
  for (const char* path : refused) {
    SCOPED_TRACE(path);
    EXPECT_THROW(Resources::LoadText(path), ResourceError);
    EXPECT_FALSE(Resources::Exists(path));
  }
}

TEST(Resources, ALinkPointingOutsideTheRootIsRefused) {
  // Named by process, so runs side by side (two presets, two checkouts) do not collide.
  const std::string run = std::to_string(::getpid());
  const fs::path root = fs::temp_directory_path() / ("engine_resources_root-" + run);
  const fs::path outside = fs::temp_directory_path() / ("engine_resources_secret-" + run + ".txt");
  fs::remove_all(root);
  fs::create_directories(root);
  std::ofstream(outside) << "secret";
  std::ofstream(root / "inside.txt") << "fine";
  fs::create_symlink(outside, root / "leak.txt");
  Resources::SetRoot(root);
  EXPECT_EQ(*Resources::LoadText("inside"), "fine");
  // The path "leak" looks harmless, since the link itself lies inside the root. Only following the
  // link shows that its target is elsewhere.
  EXPECT_THROW(Resources::LoadText("leak"), ResourceError);
  fs::remove_all(root);
  fs::remove(outside);
}

TEST(Resources, LoadsByPathWithOrWithoutExtensionAndCaches) {
  Resources::SetRoot(RG_FIXTURES_DIR "/engine");
  auto a = Resources::LoadJson("Materials/Red");
  auto b = Resources::LoadJson("Materials/Red");
  EXPECT_EQ(a.get(), b.get()) << "cached";
  EXPECT_EQ((*a)["pattern"], "stripes");
  EXPECT_EQ(*Resources::LoadText("Notes"), "plain text\n");
  EXPECT_EQ(*Resources::LoadText("Notes.txt"), "plain text\n");
  EXPECT_THROW(Resources::LoadText("Missing/Thing"), ResourceError);
  try {
    Resources::LoadJson("Scenes/Truncated");
    ADD_FAILURE();
  } catch (const ResourceError& e) {
    EXPECT_NE(std::string(e.what()).find("Scenes/Truncated"), std::string::npos);
  }
  Resources::ClearCache();
  // The pointer a still keeps the old document alive, so the new one cannot land at the same
  // address, and differing pointers prove a fresh load.
  EXPECT_NE(Resources::LoadJson("Materials/Red").get(), a.get());
}
