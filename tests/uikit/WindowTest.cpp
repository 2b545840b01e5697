/*
 * Checks the life cycle, stacking and input of windows by driving one that records its hooks.
 * Probe adds its name and the hook's name to a shared log, so a test can compare the whole
 * sequence across several windows. Tests show and hide the windows directly, while the main root
 * keeps the stacking order and routes the pointer. The log is declared before the probes because
 * they hold a reference to it.
 */
#include <gtest/gtest.h>

#include "UikitFixture.h"
#include "platform/uikit/Window.h"

using namespace uikit;

namespace {

class Probe : public Window {
 public:
  Probe(std::string name, std::vector<std::string>& log, const char* pane = "Plain")
      : log_(log), pane_(pane) {
    SetName(std::move(name));
  }
  std::function<void(Probe&)> whenShown;
  bool failInit = false;

 protected:
  void OnInit() override {
    Note("init");
    // Throws before the pane is built, so a later attempt starts from nothing.
    if (failInit) throw std::runtime_error("no page");
    auto obj = Packages::CreateObject("TestPanel", pane_);
    SetContentPane(std::unique_ptr<Component>(static_cast<Component*>(obj.release())));
    // A pane may lack either child; the window then gets no close button or drag area from it.
    if (Object* close = ContentPane()->GetChild("Btn_Close")) SetCloseButton(close);
    if (Object* drag = ContentPane()->GetChild("Img_DragArea")) SetDragArea(drag);
  }
  void OnShown() override {
    Note("shown");
    if (whenShown) whenShown(*this);
  }
  void OnHide() override { Note("hide"); }
  void DoShowAnimation() override {
    // Noted before the base call, so the entry precedes anything the base sets off.
    Note("showAni");
    Window::DoShowAnimation();
  }
  void DoHideAnimation() override {
    Note("hideAni");
    Window::DoHideAnimation();
  }

 private:
  void Note(const char* what) { log_.push_back(Name() + ":" + what); }
  std::vector<std::string>& log_;
  // The text is not copied and is read when OnInit runs, so it must live until then; string
  // literals do.
  const char* pane_;
};

using Log = std::vector<std::string>;

}  // namespace

using WindowTest = UikitTest;

TEST_F(WindowTest, HooksRunInTheOrderScreensRelyOn) {
  Log log;
  Probe a("A", log);
  a.Show();
  EXPECT_EQ(log, (Log{"A:init", "A:showAni", "A:shown"}));
  EXPECT_TRUE(a.IsShowing());
  EXPECT_FLOAT_EQ(a.Width(), 750) << "the window takes its pane's size";

  log.clear();
  a.Show();
  EXPECT_TRUE(log.empty()) << "showing a showing window only brings it to the top";

  a.Hide();
  EXPECT_EQ(log, (Log{"A:hideAni", "A:hide"}));
  EXPECT_FALSE(a.IsShowing());
  a.Hide();
  a.HideImmediately();
  EXPECT_EQ(log.size(), 2u) << "hiding a hidden window does nothing";

  log.clear();
  // The pane is kept from the first show, so init is absent this time.
  a.Show();
  EXPECT_EQ(log, (Log{"A:showAni", "A:shown"}));
}

TEST_F(WindowTest, ShowingAgainBringsToTheTop) {
  Log log;
  Probe a("A", log), b("B", log);
  a.Show();
  b.Show();
  EXPECT_EQ(root().TopWindow(), &b);
  a.Show();
  EXPECT_EQ(root().TopWindow(), &a);
  // Windows are listed from bottom to top.
  EXPECT_EQ(root().Windows(), (std::vector<Window*>{&b, &a}));
}

TEST_F(WindowTest, AWindowMayShowAnotherAndHideItselfFromOnShown) {
  Log log;
  Probe a("A", log), b("B", log);
  // This runs inside a's own Show: b's hooks all finish before a starts to hide, as the log
  // confirms.
  a.whenShown = [&](Probe& self) {
    b.Show();
    self.Hide();
  };
  a.Show();
  EXPECT_FALSE(a.IsShowing());
  EXPECT_TRUE(b.IsShowing());
  EXPECT_EQ(root().Windows(), (std::vector<Window*>{&b}));
  EXPECT_EQ(log, (Log{"A:init", "A:showAni", "A:shown", "B:init", "B:showAni", "B:shown",
                      "A:hideAni", "A:hide"}));

  // Shown again later, it hands over again.
  log.clear();
  // Otherwise b would still be showing from the first round, and the last check would prove
  // nothing.
  b.Hide();
  a.Show();
  EXPECT_FALSE(a.IsShowing());
  EXPECT_TRUE(b.IsShowing());
}

TEST_F(WindowTest, AFailedInitLeavesTheWindowHiddenAndIsTriedAgain) {
  Log log;
  Probe a("A", log);
  a.failInit = true;
  EXPECT_THROW(a.Show(), std::runtime_error);
  EXPECT_FALSE(a.IsShowing());
  EXPECT_EQ(log, (Log{"A:init"}));
  a.failInit = false;
  // Init is logged a second time, so a failed attempt does not count as done.
  a.Show();
  EXPECT_TRUE(a.IsShowing());
  EXPECT_EQ(log, (Log{"A:init", "A:init", "A:showAni", "A:shown"}));
}

TEST_F(WindowTest, CloseButtonHidesAndDragAreaDrags) {
  Log log;
  Probe a("A", log, "TestView");
  a.Show();
  log.clear();
  EXPECT_TRUE(tap::Tap(root(), *a.ContentPane(), "Btn_Close").reached);
  EXPECT_EQ(log, (Log{"A:hideAni", "A:hide"}));

  a.Show();
  root().PointerDown({300, 5});
  root().PointerMove({340, 65});
  root().PointerUp({340, 65});
  // The pointer moved by (40, 60), and the window follows by the same amount.
  EXPECT_FLOAT_EQ(a.X(), 40);
  EXPECT_FLOAT_EQ(a.Y(), 60);
}

TEST_F(WindowTest, ModalWaitBlocksInputAndStaysOnTop) {
  Log log;
  Probe a("A", log, "TestView"), b("B", log);
  root().Config().modalWaiting = "ui://TestPanel/Loading";
  a.Show();
  root().ShowModalWait();
  // Shown after the wait on purpose: the wait must still be the last child, which is the topmost
  // one.
  b.Show();
  EXPECT_EQ(root().GetChildAt(root().NumChildren() - 1)->Name(), "modalWait");
  int clicks = 0;
  a.ContentPane()->GetChild("btnOk")->onClick.Add([&] { ++clicks; });
  tap::Tap(root(), *a.ContentPane(), "btnOk");
  EXPECT_EQ(clicks, 0);
  root().CloseModalWait();
  EXPECT_FALSE(root().ModalWaiting());
  // Since b was shown after a, it lies above it and is removed before a's button is tapped again.
  b.HideImmediately();
  tap::Tap(root(), *a.ContentPane(), "btnOk");
  EXPECT_EQ(clicks, 1);
}

// A full-screen window covers the screen whatever its shape: at once while showing, and at its
// next show when the screen changed while it was hidden. Its pane's anchors follow.
TEST_F(WindowTest, AFullScreenWindowFollowsTheScreen) {
  Log log;
  Probe shown("A", log, "Anchored");
  Probe hidden("B", log, "Anchored");
  Probe plain("C", log, "Anchored");
  shown.SetFullScreen(true);
  hidden.SetFullScreen(true);
  shown.Show();
  hidden.Show();
  plain.Show();
  hidden.Hide();
  root().SetContentScaleFactor(750, 1334);
  root().SetScreenSize(886, 1920);
  const Vec2 screen = root().Size();
  // The scale is the smaller of 886 / 750 = 1.181 and 1920 / 1334 = 1.439. Dividing the screen by
  // 1.181 gives a root of about 750 x 1625.
  EXPECT_NEAR(screen.y, 1625, 1);
  EXPECT_EQ(shown.Size(), screen);
  EXPECT_EQ(shown.ContentPane()->Size(), screen);
  EXPECT_EQ(shown.ContentPane()->GetChild("dim")->WorldRect(), (Rect{0, 0, screen.x, screen.y}));
  EXPECT_EQ(plain.Size(), (Vec2{100, 200})) << "not full-screen: keeps its size";
  EXPECT_EQ(hidden.Size(), (Vec2{100, 200}));
  hidden.Show();
  EXPECT_EQ(hidden.ContentPane()->Size(), screen);
}
