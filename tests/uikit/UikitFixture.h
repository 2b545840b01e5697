// Shared set-up for the toolkit suites: a fresh main root at the design size and the test
// package loaded from tests/fixtures/ui.
#pragma once

#include <gtest/gtest.h>

#include "platform/tween/TweenEngine.h"
#include "platform/uikit/Package.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/testing/Tap.h"

namespace tap = uikit::testing;

class UikitTest : public ::testing::Test {
 public:
  // Static, so that lambdas without captures can reach it too.
  static uikit::Root& root() { return uikit::Root::Main(); }

 protected:
  // Tweens, root and packages are shared by the whole process, so each test clears them first. The
  // assets root must be set before Load, which looks for its path there.
  void SetUp() override {
    tween::Default().KillAll();
    uikit::Root::ResetMain();
    root().SetScreenSize(750, 1334);
    uikit::Packages::Clear();
    uikit::Packages::SetAssetsRoot(RG_FIXTURES_DIR "/ui");
    uikit::Packages::Load("FGUI/TestPanel");
  }
  void TearDown() override {
    tween::Default().KillAll();
    uikit::Root::ResetMain();
    uikit::Packages::Clear();
  }

  template <typename T = uikit::Component>
  static std::unique_ptr<T> Make(const char* name) {
    auto obj = uikit::Packages::CreateObject("TestPanel", name);
    // This check is not fatal: an unknown name is reported here and the caller still receives
    // null.
    EXPECT_NE(obj, nullptr) << name;
    return std::unique_ptr<T>(dynamic_cast<T*>(obj.release()));
  }

  static void Frames(float seconds) { tap::Advance(seconds); }
};
