// Prewarming the game's UI package at load: afterwards, showing any of its components needs
// no new glyph (no first-show stall), whatever numbers the game writes into its fields.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/FrameRenderer.h"
#include "platform/uikit/Component.h"
#include "platform/uikit/Package.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/TextField.h"
#include "tests/render/RenderSupport.h"

namespace render {
namespace {

using testing::GpuTarget;

void SetTexts(uikit::Object& o, const std::string& text) {
  if (auto* t = dynamic_cast<uikit::TextField*>(&o)) t->SetText(text);
  if (auto* c = dynamic_cast<uikit::Component*>(&o)) {
    for (int i = 0; i < c->NumChildren(); ++i)
      SetTexts(*c->GetChildAt(i), text);
  }
}

TEST(PackagePrewarmTest, ShowingAPrewarmedComponentRasterisesNothing) {
  GpuTarget& gpu = GpuTarget::Shared(750, 1334);
  (void)gpu;
  uikit::Packages::SetAssetsRoot(RG_ASSETS_DIR);
  const uikit::Package& package = uikit::Packages::Load("FGUI/MainPanel");
  const std::filesystem::path roots[] = {testing::BuildAssetsDir()};
  FrameRenderer frame(roots);
  const float scale = 1.0f;
  EXPECT_GT(frame.PrewarmPackage(package, scale), 100);
  size_t warmed = frame.Atlas().GlyphCount();

  for (const std::string& name : package.ComponentNames()) {
    uikit::Root root;
    root.SetScreenSize(750, 1334);
    root.SetContentScaleFactor(750, 1334);
    auto object = package.CreateObject(name);
    ASSERT_TRUE(object) << name;
    uikit::Object& shown = root.AddChild(std::move(object));
    frame.Draw(nullptr, &root, 750, 1334);
    EXPECT_EQ(frame.Atlas().GlyphCount(), warmed) << name << " needed new glyphs";
    warmed = frame.Atlas().GlyphCount();
    // Amounts and levels written in at run time.
    SetTexts(shown, "第12关 0.37元 3/7");
    frame.Draw(nullptr, &root, 750, 1334);
    EXPECT_EQ(frame.Atlas().GlyphCount(), warmed) << name << " with run-time numbers";
    warmed = frame.Atlas().GlyphCount();  // one report per component
  }
  uikit::Packages::Clear();
}

}  // namespace
}  // namespace render
