/*
 * Exercises the UI object tree by building small trees in memory or from the test package and
 * checking what a caller can observe: world rectangles, visibility, hit results, held effects,
 * tweened values and list layout. An object handed to Add belongs to its component from then on,
 * and the test keeps only the returned reference. Hit tests hang their tree under the main root,
 * which the fixture resets for each test. Tests that need time advance it themselves, through
 * Frames or by updating the tween engine directly.
 */
#include <gtest/gtest.h>

#include "UikitFixture.h"
#include "platform/base/Log.h"
#include "platform/uikit/Graph.h"
#include "platform/uikit/Group.h"
#include "platform/uikit/List.h"
#include "platform/uikit/ProgressBar.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/UiTween.h"

using namespace uikit;

namespace {

std::unique_ptr<Graph> Box(const char* name, float x, float y, float w, float h,
                           GraphShape shape = GraphShape::Rect) {
  auto g = std::make_unique<Graph>();
  g->SetName(name);
  g->SetXY(x, y);
  g->SetSize(w, h);
  g->SetShape(shape);
  return g;
}

HeldObject Held(std::uint64_t id, std::function<void(std::uint64_t)> giveBack) {
  HeldObject h;
  h.id = id;
  h.giveBack = std::move(giveBack);
  return h;
}

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  // Rotation leaves small float errors, so edges are compared within 0.001 rather than exactly.
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

}  // namespace

using ObjectTest = UikitTest;

TEST_F(ObjectTest, ScaleAndRotationTurnAboutThePivotInsideParents) {
  Component parent;
  parent.SetXY(100, 50);
  Graph& g = parent.Add(Box("g", 10, 20, 40, 20));
  ExpectRect(g.WorldRect(), 110, 70, 40, 20);

  // The box is centred at (130, 80) in world units. Doubling it about that centre gives 80 x 40
  // starting at (130 - 40, 80 - 20) = (90, 60).
  g.SetPivot(0.5f, 0.5f);
  g.SetScale(2, 2);
  ExpectRect(g.WorldRect(), 90, 60, 80, 40);

  g.SetScale(1, 1);
  // A quarter turn about the same centre swaps the sides to 20 x 40, so the bounding box starts at
  // (130 - 10, 80 - 20) = (120, 60).
  g.SetRotation(90);
  ExpectRect(g.WorldRect(), 120, 60, 20, 40);

  const Vec2 local{5, 5};
  const Vec2 back = g.GlobalToLocal(g.LocalToGlobal(local));
  EXPECT_NEAR(back.x, 5, 1e-3f);
  EXPECT_NEAR(back.y, 5, 1e-3f);
}

TEST_F(ObjectTest, GroupsAndControllerPagesDecideVisibility) {
  Component c;
  auto& ctrl =
      c.AddController(std::make_unique<Controller>("c1", std::vector<std::string>{"a", "b"}));
  auto& outer = c.Add(std::make_unique<Group>());
  auto& inner = c.Add(std::make_unique<Group>());
  // All of these are children of c; group membership is a separate link. Nesting the groups shows
  // that hiding the outer one reaches the member through the inner one.
  inner.SetGroup(&outer);
  Graph& member = c.Add(Box("m", 0, 0, 10, 10));
  member.SetGroup(&inner);
  Graph& onB = c.Add(Box("b", 0, 0, 10, 10));
  // The rule lists page index 1 while the controller starts on index 0, so this object starts out
  // hidden.
  onB.SetDisplayRule(&ctrl, {1});

  EXPECT_TRUE(member.IsVisibleInTree());
  outer.SetVisible(false);
  EXPECT_FALSE(member.IsVisibleInTree());
  EXPECT_TRUE(member.Visible()) << "the member's own flag is untouched";
  outer.SetVisible(true);

  EXPECT_FALSE(onB.IsVisibleInTree());
  ctrl.SetSelectedIndex(1);
  EXPECT_TRUE(onB.IsVisibleInTree());
  c.SetVisible(false);
  EXPECT_FALSE(onB.IsVisibleInTree());
}

TEST_F(ObjectTest, ControllerRaisesChangedOncePerRealChange) {
  Controller ctrl("c1", {"a", "b", "c"});
  int changes = 0;
  ctrl.onChanged.Add([&](Controller& c) {
    ++changes;
    EXPECT_EQ(c.SelectedIndex(), 2);
  });
  ctrl.SetSelectedPage("c");
  // Page "c" already moved the selection from 0 to 2, so this is no change and must stay silent.
  ctrl.SetSelectedIndex(2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ctrl.PreviousIndex(), 0);

  platform::LogCapture log;
  // With three pages, index 7 is out of range: the selection stays at 2 and the logged error names
  // the controller.
  ctrl.SetSelectedIndex(7);
  EXPECT_EQ(ctrl.SelectedIndex(), 2);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "c1"));
}

// Each case hides the target some way; a tap at its centre must reach nothing.
struct Hiding {
  const char* name;
  // A plain function pointer accepts only lambdas without captures, so what a case may change is
  // passed in, and the root is reached through the fixture's static accessor.
  void (*apply)(Component& panel, Graph& target, Group& group, Controller& ctrl);
};

void PrintTo(const Hiding& h, std::ostream* os) {
  *os << h.name;
}

class HitThroughHidden : public UikitTest, public ::testing::WithParamInterface<Hiding> {};

TEST_P(HitThroughHidden, ReachesNothing) {
  auto panel = std::make_unique<Component>();
  auto& ctrl =
      panel->AddController(std::make_unique<Controller>("c1", std::vector<std::string>{"a", "b"}));
  auto& group = panel->Add(std::make_unique<Group>());
  Graph& target = panel->Add(Box("target", 100, 100, 200, 200));
  target.SetGroup(&group);
  Component& holder = root().Add(std::move(panel));
  // Proves the target can be hit before anything is hidden; otherwise the test could pass merely
  // because the point missed it.
  ASSERT_EQ(root().HitTest({200, 200}), &target);

  GetParam().apply(holder, target, group, ctrl);
  int clicks = 0;
  target.onClick.Add([&] { ++clicks; });
  // The holder is watched too, so a tap that falls through to the parent also fails the test.
  holder.onClick.Add([&] { ++clicks; });
  EXPECT_EQ(tap::TapAt(root(), {200, 200}), nullptr);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(root().IsTouchOverUI());
}

// In otherPage the rule lists page 1 while the controller is on page 0. The last case changes the
// shared root, which the fixture resets afterwards. The final lambda turns case names into test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitThroughHidden,
    ::testing::Values(
        Hiding{"hidden", [](Component&, Graph& tg, Group&, Controller&) { tg.SetVisible(false); }},
        Hiding{"untouchable",
               [](Component&, Graph& tg, Group&, Controller&) { tg.SetTouchable(false); }},
        Hiding{"parentUntouchable",
               [](Component& pane, Graph&, Group&, Controller&) { pane.SetTouchable(false); }},
        Hiding{"parentHidden",
               [](Component& pane, Graph&, Group&, Controller&) { pane.SetVisible(false); }},
        Hiding{"groupHidden",
               [](Component&, Graph&, Group& grp, Controller&) { grp.SetVisible(false); }},
        Hiding{"otherPage", [](Component&, Graph& tg, Group&,
                               Controller& ctl) { tg.SetDisplayRule(&ctl, {1}); }},
        Hiding{"rootUntouchable", [](Component&, Graph&, Group&,
                                     Controller&) { UikitTest::root().SetTouchable(false); }}),
    [](const ::testing::TestParamInfo<Hiding>& p) { return std::string(p.param.name); });

TEST_F(ObjectTest, HitsFollowShapesOpacityAndClipping) {
  auto panel = std::make_unique<Component>();
  panel->SetSize(400, 400);
  Graph& ellipse = panel->Add(Box("e", 0, 0, 200, 100, GraphShape::Ellipse));
  panel->Add(Box("holder", 300, 300, 50, 50, GraphShape::Empty));
  Component& p = root().Add(std::move(panel));

  EXPECT_EQ(root().HitTest({100, 50}), &ellipse);
  // Measured from the centre (100, 50) with radii 100 and 50, this point gives 0.95² + 0.9², about
  // 1.71; anything above 1 is outside the ellipse.
  EXPECT_EQ(root().HitTest({5, 5}), nullptr) << "corner outside the curve";
  EXPECT_EQ(root().HitTest({320, 320}), nullptr) << "an empty holder is not hit";
  EXPECT_EQ(root().HitTest({380, 200}), nullptr) << "a plain component is hit only by children";
  p.SetOpaque(true);
  EXPECT_EQ(root().HitTest({380, 200}), &p);

  Graph& outside = p.Add(Box("far", 500, 0, 50, 50));
  // The panel is 400 wide, yet a child at x 500 can be hit until clipping is switched on.
  EXPECT_EQ(root().HitTest({520, 20}), &outside);
  p.SetClip(true);
  EXPECT_EQ(root().HitTest({520, 20}), nullptr);

  // Scaled about its pivot, the ellipse covers its old corner.
  ellipse.SetPivot(0.5f, 0.5f);
  // The radii grow to 300 and 150, so (5, 5) now gives about 0.19 and lies inside.
  ellipse.SetScale(3, 3);
  EXPECT_EQ(root().HitTest({5, 5}), &ellipse);
}

TEST_F(ObjectTest, HolderGivesItsEffectBackExactlyOnce) {
  std::vector<std::uint64_t> back;
  auto give = [&](std::uint64_t id) { back.push_back(id); };

  Component c;
  Graph& h = c.Add(Box("holder", 0, 0, 0, 0, GraphShape::Empty));
  h.Hold(Held(1, give));
  h.Hold(Held(2, give));  // replacing hands the first back
  EXPECT_EQ(back, (std::vector<std::uint64_t>{1}));
  h.ReleaseHeld();
  h.ReleaseHeld();
  EXPECT_EQ(back, (std::vector<std::uint64_t>{1, 2}));

  h.Hold(Held(3, give));
  // Forgetting drops the effect without calling giveBack, so id 3 never appears below and holding
  // 4 hands nothing back.
  h.ForgetHeld(3);  // the pool took it itself
  h.Hold(Held(4, give));
  // Leaving the parent already gives back 4; destroying the detached object afterwards must not
  // report it again.
  auto removed = h.RemoveFromParent();
  EXPECT_EQ(back, (std::vector<std::uint64_t>{1, 2, 4}));
  removed.reset();
  EXPECT_EQ(back.size(), 3u);

  {
    auto falling = Make("Falling");
    falling->GetChildAs<Graph>("n1")->Hold(Held(5, give));
  }  // destroying the envelope destroys its holder
  EXPECT_EQ(back, (std::vector<std::uint64_t>{1, 2, 4, 5}));
}

TEST_F(ObjectTest, ProgressBarStretchesItsBarAndTweensTheValue) {
  auto view = Make("TestView");
  auto* bar = view->GetChildAs<ProgressBar>("proBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->Max(), 10);
  EXPECT_FLOAT_EQ(bar->GetChild("bar")->Width(), 200);
  EXPECT_EQ(bar->GetChildAs<TextField>("title")->Text(), "5/10");

  bool done = false;
  bar->TweenValue(10, 1.0f).SetEase(tween::Ease::Linear).OnComplete([&] { done = true; });
  Frames(0.5f);
  // Halfway from 5 to 10 is 7.5. At 5 units per second, the tolerance of 0.2 allows about 0.04 s
  // of frame rounding.
  EXPECT_NEAR(bar->Value(), 7.5f, 0.2f);
  Frames(0.6f);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(bar->GetChild("bar")->Width(), 400);

  bar->SetValue(50);  // beyond the maximum the bar stays full
  EXPECT_FLOAT_EQ(bar->GetChild("bar")->Width(), 400);
}

TEST_F(ObjectTest, UiTweensRunScaledOrUnscaledAndDieWithTheirObject) {
  auto a = Box("a", 0, 0, 10, 10);
  a->SetAlpha(0);
  TweenFade(*a, 1, 1.0f);
  auto b = Box("b", 0, 0, 10, 10);
  TweenMove(*b, {100, 50}, 1.0f).SetUnscaled();
  // Seventy steps of 1/60 s are about 1.17 s, enough to finish the unscaled one-second move.
  // Scaled time, the first argument, stays at zero, so the fade does not advance.
  for (int i = 0; i < 70; ++i)
    tween::Default().Update(0.0f, 1.0f / 60.0f);  // the game's time scale is 0
  EXPECT_FLOAT_EQ(a->Alpha(), 0);
  EXPECT_EQ(b->Position(), (Vec2{100, 50}));

  TweenScale(*a, {2, 2}, 1.0f);
  TweenRotate(*a, 90, 1.0f);
  a.reset();
  Frames(1.1f);  // would write through a dead object without the link
  EXPECT_EQ(tween::Default().ActiveCount(), 0);
}

TEST_F(ObjectTest, ListsLayTheirItemsOutInRowsAndColumns) {
  auto view = Make("TestView");
  auto* list = view->GetChildAs<List>("list");  // 300 x 220, items 300 x 50
  // The first gap lies between rows and the second between columns: item 4 of a column sits at 4 x
  // (50 + 10) = 240, and item 4 of a row at 4 x (300 + 20) = 1280.
  list->SetGaps(10, 20);
  struct Case {
    ListLayout layout;
    int perLine;
    Vec2 item4;
  };
  // In the last case three items need 3 x 50 + 2 x 10 = 170 of the 220 height, while a fourth
  // would need 230.
  const Case cases[] = {
      {ListLayout::Column, 0, {0, 240}},         {ListLayout::Row, 0, {1280, 0}},
      {ListLayout::FlowHorizontal, 2, {0, 120}},  // two per row: row 2, column 0
      {ListLayout::FlowVertical, 3, {320, 60}},   // three per column: column 1, row 1
      {ListLayout::FlowVertical, 0, {320, 60}},   // as many as fit in 220: three
  };
  for (const Case& c : cases) {
    list->SetLayout(c.layout);
    list->SetLineItemCount(c.perLine);
    list->SetNumItems(5);
    EXPECT_EQ(list->GetChildAt(4)->Position(), c.item4) << static_cast<int>(c.layout);
  }
}
