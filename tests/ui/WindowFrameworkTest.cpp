/*
 * Exercises the window framework from UiManager down to taps on a window's children. ShowWind
 * creates a window by its registered class name on the first show and reuses it later; the window
 * indexes its children, controllers and transitions, and its hooks run as it appears and goes. The
 * small views below each set up one situation, such as a missing page or a hand-over during
 * OnShown. Their content comes from the UiTest package, which the fixture loads before a test body
 * runs.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "game/ui/UiClassRegistry.h"
#include "platform/uikit/testing/Tap.h"

namespace {

// Counts its hooks; a test may give it something to do when shown.
class ProbeView : public UiBase {
 public:
  std::string WinName() const override { return "ProbeView"; }
  std::string PanelName() const override { return "UiTest"; }
  std::vector<std::string> TionNameArray() const override { return {"t0"}; }
  int inits = 0, shown = 0, hidden = 0;
  // Runs at the end of OnShown, after the count has gone up; left empty, it is skipped.
  std::function<void()> whenShown;

 protected:
  void OnInit() override {
    UiBase::OnInit();
    ++inits;
  }
  void OnShown() override {
    UiBase::OnShown();
    ++shown;
    if (whenShown) whenShown();
  }
  void OnHide() override {
    UiBase::OnHide();
    ++hidden;
  }
};

class OtherView : public UiBase {
 public:
  std::string WinName() const override { return "OtherView"; }
  std::string PanelName() const override { return "UiTest"; }
};

// Hands over to another screen from inside its own OnShown, as the main screen does on
// level 1, and carries on with the rest of its refresh.
class HandOverView : public UiBase {
 public:
  std::string WinName() const override { return "HandOverView"; }
  std::string PanelName() const override { return "UiTest"; }
  bool refreshedAfterHandOver = false;

 protected:
  void OnShown() override {
    UiBase::OnShown();
    UiManager::Instance().ShowWind("OtherView");
    // Hides this window while the ShowWind call that opened it is still on the stack. The flag in
    // the next step records that hiding took effect at once, and also that the code after it still
    // ran.
    DoHideAnimation();
    refreshedAfterHandOver = !IsShowing();
  }
};

// Asks for "t0", which the package has, and for "t1", which it lacks, so setting up this window
// fails on the second name.
class TionView : public UiBase {
 public:
  std::string WinName() const override { return "TionView"; }
  std::string PanelName() const override { return "UiTest"; }
  std::vector<std::string> TionNameArray() const override { return {"t0", "t1"}; }
};

// The package loads but holds no page of this name, so the failure comes from creating the
// content.
class NoPageView : public UiBase {
 public:
  std::string WinName() const override { return "NoPageView"; }
  std::string PanelName() const override { return "UiTest"; }
};

// Takes its package from OtherView. The flags are set in the constructor so they are in place
// before the first show, which already depends on them.
class AnimatedView : public OtherView {
 public:
  AnimatedView() {
    IsNeedShowAni = true;
    IsNeedHideAni = true;
  }
  std::string WinName() const override { return "AnimatedView"; }
  int shown = 0;

 protected:
  void OnShown() override {
    OtherView::OnShown();
    ++shown;
  }
};

// Registered but not a UiBase, to tell a class of the wrong kind from a name that is unknown.
struct NotAWindow {};

}  // namespace

RG_UI_CLASS(ProbeView);
RG_UI_CLASS(OtherView);
RG_UI_CLASS(HandOverView);
RG_UI_CLASS(TionView);
RG_UI_CLASS(NoPageView);
RG_UI_CLASS(AnimatedView);
RG_UI_CLASS(NotAWindow);

class WindowFrameworkTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    LoadTestPackage();
  }
  // Dereferences without a check, so ProbeView must have been shown earlier in the test.
  ProbeView& probe() { return *ui().GetWindowAs<ProbeView>("ProbeView"); }
};

TEST_F(WindowFrameworkTest, TwoShowsMakeOneWindowAndRunOnShownOnce) {
  ui().ShowWind("ProbeView");
  ui().ShowWind("OtherView");
  // The window is already open, so this show changes the stacking and runs no hook.
  ui().ShowWind("ProbeView");
  EXPECT_EQ(ui()._uIArray.size(), 2u);
  EXPECT_EQ(probe().inits, 1);
  EXPECT_EQ(probe().shown, 1);
  EXPECT_EQ(root().TopWindow(), &probe()) << "the second show brings it to the top";
  EXPECT_TRUE(ui().IsOpenWindow("ProbeView"));
}

TEST_F(WindowFrameworkTest, AHiddenWindowShownAgainRunsOnShownNotOnInit) {
  ui().ShowWind("ProbeView");
  ui().CloseWind("ProbeView");
  EXPECT_FALSE(ui().IsOpenWindow("ProbeView"));
  EXPECT_EQ(probe().hidden, 1);
  ui().CloseWind("ProbeView");  // already hidden: nothing happens
  EXPECT_EQ(probe().hidden, 1);
  // Hiding kept the window and its content. OnInit therefore stays at one run while OnShown goes
  // to two.
  ui().ShowWind("ProbeView");
  EXPECT_EQ(probe().inits, 1);
  EXPECT_EQ(probe().shown, 2);
  EXPECT_TRUE(probe().Visible());
}

TEST_F(WindowFrameworkTest, OpenWindowsAreListedInCreationOrder) {
  EXPECT_FALSE(ui().IsOpenWindow("ProbeView"));
  EXPECT_TRUE(ui().GetAllOpenWindows().empty());
  ui().ShowWind("ProbeView");
  ui().ShowWind("OtherView");
  ui().ShowWind("ProbeView");  // to the top; the list keeps the creation order
  EXPECT_EQ(ui().GetAllOpenWindows(), (std::vector<std::string>{"ProbeView", "OtherView"}));
  ui().CloseWind("ProbeView");
  EXPECT_EQ(ui().GetAllOpenWindows(), (std::vector<std::string>{"OtherView"}));
}

TEST_F(WindowFrameworkTest, IndexesChildrenControllersAndTransitions) {
  ui().ShowWind("ProbeView");
  ProbeView& w = probe();
  EXPECT_EQ(w.Name(), "ProbeView");
  EXPECT_EQ(w.Txt("txtInfo").Text(), "second") << "a later child with the same name wins";
  EXPECT_EQ(w.UiCtrls.size(), 2u);
  EXPECT_EQ(w.Ctrl("type").PageCount(), 3);
  EXPECT_EQ(w.UiTions.size(), 1u);
  EXPECT_EQ(&w.Tion("t0"), w.ContentPane()->GetTransition("t0"));
  // A dot steps into a child: the object "title" inside "btnGo". A full name is matched too, so
  // "btn0.3" is one child and "btn0.3.title" is the title within it.
  EXPECT_EQ(w.Get<uikit::TextField>("btnGo.title").Name(), "title");
  EXPECT_EQ(w.Btn("btn0.3").Name(), "btn0.3") << "a dotted authored name is a name";
  EXPECT_EQ(w.Get("btn0.3.title").Name(), "title");
  // A pivot in the middle makes scaling work about the window's centre.
  EXPECT_FLOAT_EQ(w.PivotX(), 0.5f);
  EXPECT_EQ(w.ContentPane()->Size(), (uikit::Vec2{750, 1334}));
  EXPECT_EQ(w.CloseButton(), w.UiObjs["Btn_Close"]);

  // OtherView names no transitions, and what ProbeView indexed must not show up in it.
  ui().ShowWind("OtherView");
  EXPECT_TRUE(ui().GetWindow("OtherView")->UiTions.empty());
}

TEST_F(WindowFrameworkTest, AMissingChildIsAnErrorNamingWindowAndChild) {
  ui().ShowWind("ProbeView");
  // Runs a call and returns the error text, or "no error" if nothing was thrown, so that a missing
  // failure shows up in the search for the name.
  const auto message = [&](auto&& call) {
    try {
      call();
    } catch (const UiError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  const std::string missing = message([&] { probe().Btn("btnNope"); });
  EXPECT_NE(missing.find("ProbeView"), std::string::npos) << missing;
  EXPECT_NE(missing.find("btnNope"), std::string::npos) << missing;
  // This child exists but is a text field, so asking for it as a button fails on its type.
  const std::string wrong = message([&] { probe().Btn("txtInfo"); });
  EXPECT_NE(wrong.find("txtInfo"), std::string::npos) << wrong;
  EXPECT_NE(message([&] { probe().Get("btnGo.nope"); }).find("btnGo.nope"), std::string::npos);
  EXPECT_NE(message([&] { probe().Tion("t5"); }).find("t5"), std::string::npos);
}

// Every failure of the framework with the exact message it carries.
TEST_F(WindowFrameworkTest, FailuresCarryTheGameMessages) {
  // The "type:" prefix keeps an unknown class name apart from the other failures, which give their
  // own message. An empty result means the show succeeded.
  const auto fails = [&](const std::string& name) -> std::string {
    try {
      ui().ShowWind(name);
    } catch (const TypeNotFoundError& e) {
      return "type:" + e.ClassName();
    } catch (const UiError& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(fails("NoSuchView"), "type:NoSuchView");
  EXPECT_EQ(fails("NotAWindow"), "不存在NotAWindow页面");
  EXPECT_EQ(fails("NoPageView"), "创建NoPageView窗口页面失败");
  EXPECT_EQ(fails("TionView"), "动效--[t1]--不存在！");
  try {
    // Closing a name that was never shown is an error, unlike closing a window that is already
    // hidden, which does nothing.
    ui().CloseWind("NeverShown");
    FAIL();
  } catch (const UiError& e) {
    EXPECT_STREQ(e.what(), "该页面不存在！");
  }

  // Failed windows stay registered, hidden; the unknown names do not.
  EXPECT_NE(ui().GetWindow("NoPageView"), nullptr);
  // A window whose set-up failed stays in the manager, so a lookup finds it although it is not
  // open. Code that needs a usable window has to ask IsOpenWindow as well.
  EXPECT_NE(ui().GetWindow("TionView"), nullptr);
  EXPECT_EQ(ui().GetWindow("NoSuchView"), nullptr);
  EXPECT_FALSE(ui().IsOpenWindow("TionView"));
  EXPECT_TRUE(ui().GetAllOpenWindows().empty());
  EXPECT_EQ(fails("TionView"), "动效--[t1]--不存在！") << "and fail again on the next show";
}

TEST_F(WindowFrameworkTest, AWindowMayHandOverFromItsOwnOnShown) {
  // By the time this returns, the window has been shown, has opened OtherView and has hidden
  // itself. ShowWind must not make it visible again afterwards.
  ui().ShowWind("HandOverView");
  EXPECT_FALSE(ui().IsOpenWindow("HandOverView"));
  EXPECT_TRUE(ui().IsOpenWindow("OtherView"));
  EXPECT_TRUE(ui().GetWindowAs<HandOverView>("HandOverView")->refreshedAfterHandOver);
  EXPECT_EQ(ui().GetAllOpenWindows(), (std::vector<std::string>{"OtherView"}));

  ui().ShowWind("HandOverView");  // the same again on a later show
  EXPECT_FALSE(ui().IsOpenWindow("HandOverView"));
  EXPECT_EQ(root().TopWindow(), ui().GetWindow("OtherView"));
}

TEST_F(WindowFrameworkTest, TapsReachOnlyShownTouchableChildren) {
  ui().ShowWind("ProbeView");
  int go = 0, hidden = 0, off = 0;
  probe().Btn("btnGo").onClick.Add([&] { ++go; });
  probe().Btn("btnHidden").onClick.Add([&] { ++hidden; });
  probe().Btn("btnOff").onClick.Add([&] { ++off; });
  EXPECT_TRUE(TapWindowChild("ProbeView", "btnGo").reached);
  EXPECT_TRUE(TapWindowChild("ProbeView", "btn0.3").reached);
  // A child that exists but is hidden or switched off gives a tap that is not reached. A child
  // that does not exist, or a window that is not open, throws instead.
  EXPECT_FALSE(TapWindowChild("ProbeView", "btnHidden").reached);
  EXPECT_FALSE(TapWindowChild("ProbeView", "btnOff").reached);
  EXPECT_EQ(go, 1);
  EXPECT_EQ(hidden + off, 0);
  EXPECT_THROW(TapWindowChild("ProbeView", "btnNope"), uikit::testing::TapError);
  EXPECT_THROW(TapWindowChild("OtherView", "btnBack"), uikit::testing::TapError);

  // The close button is wired by its name, so tapping it takes the same path as closing and runs
  // OnHide once.
  EXPECT_TRUE(TapWindowChild("ProbeView", "Btn_Close").reached);
  EXPECT_FALSE(ui().IsOpenWindow("ProbeView"));
  EXPECT_EQ(probe().hidden, 1);
}

TEST_F(WindowFrameworkTest, AnimatedWindowsPopInAndShrinkOutInRealTime) {
  root().Config().modalWaiting = "ui://UiTest/Btn";
  ui().ShowWind("AnimatedView");
  auto& w = *ui().GetWindowAs<AnimatedView>("AnimatedView");
  // The pop-in starts at 0.6 of full size, and the root stays in its modal wait until the window
  // has grown to 1.
  EXPECT_FLOAT_EQ(w.ScaleX(), 0.6f);
  EXPECT_EQ(w.shown, 0) << "OnShown waits for the pop-in";
  EXPECT_TRUE(root().ModalWaiting());
  // The first argument, scaled time, is zero and the second, real time, moves on. Twenty steps of
  // 1/60 make about 0.33 seconds, enough to finish the pop-in.
  for (int i = 0; i < 20; ++i)
    tween::Default().Update(0.0f, 1.0f / 60.0f);  // runs while the game's time stands still
  EXPECT_EQ(w.shown, 1);
  EXPECT_FLOAT_EQ(w.ScaleX(), 1);
  EXPECT_FALSE(root().ModalWaiting());

  // A closing window still counts as open until the shrink ends, so a check straight after
  // CloseWind sees it. Advancing 0.35 seconds carries it past the end.
  ui().CloseWind("AnimatedView");
  EXPECT_TRUE(ui().IsOpenWindow("AnimatedView")) << "still shrinking";
  uikit::testing::Advance(0.35f);
  EXPECT_FALSE(ui().IsOpenWindow("AnimatedView"));
}

// Stands outside the fixture, so it resets the manager and root itself. Creating the manager sets
// the scale to the smaller of 1080/750 = 1.44 and 2340/1334 = 1.75, which gives a height of
// 2340/1.44 = 1625.
TEST(UiManagerInit, SetsTheRootsContentScaleFromTheDesignResolution) {
  UiManager::Depose();
  uikit::Root::ResetMain();
  uikit::Root::Main().SetScreenSize(1080, 2340);
  UiManager::Instance();
  EXPECT_FLOAT_EQ(uikit::Root::Main().ContentScale(), 1.44f);
  EXPECT_NEAR(uikit::Root::Main().Height(), 1625, 0.01f);
  UiManager::Depose();
  uikit::Root::ResetMain();
}
