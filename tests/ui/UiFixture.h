// Shared set-up for the window framework suites: clean singletons, a fresh root at the
// design size and the test packages of tests/fixtures/ui.
#pragma once

#include <gtest/gtest.h>

#include "game/ui/PanelManager.h"
#include "game/ui/UiConfig.h"
#include "game/ui/UiManager.h"
#include "platform/tween/TweenEngine.h"
#include "platform/uikit/Package.h"
#include "platform/uikit/Root.h"
#include "tests/ui/support/WindowTap.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }

  static void Clean() {
    tween::Default().KillAll();
    PanelManager::Depose();
    UiManager::Depose();
    UiConfig::Depose();
    uikit::Root::ResetMain();
    uikit::Root::Main().SetScreenSize(750, 1334);
    uikit::Packages::Clear();
    uikit::Packages::SetAssetsRoot(RG_FIXTURES_DIR "/ui");
  }
  static void LoadTestPackage() { uikit::Packages::Load("FGUI/UiTest"); }
  static UiManager& ui() { return UiManager::Instance(); }
  static uikit::Root& root() { return uikit::Root::Main(); }
};
