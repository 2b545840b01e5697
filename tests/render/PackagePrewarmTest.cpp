// Prewarming the game's UI package at load: afterwards, showing any of its components needs
// no new glyph (no first-show stall), whatever numbers the game writes into its fields and
// whichever of its texts the game code writes into the fields it names.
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

// Sets the text of every field (of every field code names, with `code`); returns how many.
int SetTexts(uikit::Object& o, const std::string& text, const CodeTexts* code = nullptr) {
  int set = 0;
  if (auto* t = dynamic_cast<uikit::TextField*>(&o); t && (!code || code->Writes(t->Name()))) {
    t->SetText(text);
    ++set;
  }
  if (auto* c = dynamic_cast<uikit::Component*>(&o)) {
    for (int i = 0; i < c->NumChildren(); ++i)
      set += SetTexts(*c->GetChildAt(i), text, code);
  }
  return set;
}

TEST(PackagePrewarmTest, ShowingAPrewarmedComponentRasterisesNothing) {
  GpuTarget& gpu = GpuTarget::Shared(750, 1334);
  (void)gpu;
  uikit::Packages::SetAssetsRoot(RG_ASSETS_DIR);
  const uikit::Package& package = uikit::Packages::Load("FGUI/MainPanel");
  const std::filesystem::path roots[] = {testing::BuildAssetsDir()};
  FrameRenderer frame(roots);
  const float scale = 1.0f;
  ASSERT_FALSE(frame.GameCodeTexts().characters.empty()) << "no code-texts.txt in the assets";
  EXPECT_GT(frame.PrewarmPackage(package, scale), 100);
  size_t warmed = frame.Atlas().GlyphCount();
  int codeFields = 0;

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
    // Texts the game's views write.
    for (const char* text : {"获得12.50元已存入", "倒计时8秒", "还差0.3元可提现！", "当前签到3/7",
                             "通过10关！", "关卡:5", "1关后可提现!"}) {
      codeFields += SetTexts(shown, text, &frame.GameCodeTexts());
      frame.Draw(nullptr, &root, 750, 1334);
      EXPECT_EQ(frame.Atlas().GlyphCount(), warmed) << name << " with " << text;
      warmed = frame.Atlas().GlyphCount();
    }
  }
  EXPECT_GT(codeFields, 0) << "no field of the package is one the code names";
  uikit::Packages::Clear();
}

}  // namespace
}  // namespace render
