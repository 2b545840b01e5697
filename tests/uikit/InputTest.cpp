/*
 * Feeds pointer input to the UI root and checks what reaches the objects under it. Screen pixels
 * are divided by the content scale, the deepest touchable object is hit, and the click bubbles
 * from there through its parents to the root. Buttons and lists build their pressed look, page
 * selection, item clicks and scrolling on those same events. The tests build their objects from
 * the TestView page.
 */
#include <gtest/gtest.h>

#include "UikitFixture.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Graph.h"
#include "platform/uikit/List.h"
#include "platform/uikit/TextField.h"

using namespace uikit;

using InputTest = UikitTest;

TEST_F(InputTest, ContentScaleFitsTheDesignAndMapsPixels) {
  root().SetScreenSize(1080, 2340);
  root().SetContentScaleFactor(750, 1334);
  // The smaller ratio wins: 1080/750 = 1.44 against 2340/1334 = 1.75. The width then fits exactly
  // and the height grows to 2340/1.44 = 1625.
  EXPECT_FLOAT_EQ(root().ContentScale(), 1.44f);
  EXPECT_FLOAT_EQ(root().Width(), 750);
  EXPECT_NEAR(root().Height(), 1625, 0.01f);

  auto view = Make("TestView");
  Component& v = root().Add(std::move(view));
  int clicks = 0;
  v.GetChild("btnOk")->onClick.Add([&] { ++clicks; });
  // btnOk spans 100..300 x 100..180 in logical units: 144..432 x 144..259 in pixels.
  root().PointerDown({150, 150});
  root().PointerUp({150, 150});
  EXPECT_EQ(clicks, 1);
  // 140/1.44 is about 97, just left of the button's edge at 100, while the 150 used before is
  // about 104 and inside.
  root().PointerDown({140, 150});
  root().PointerUp({140, 150});
  EXPECT_EQ(clicks, 1);

  // The engine's per-frame pointer state works the same way.
  root().UpdatePointer(true, {150, 150});
  // Here the caller reports whether the pointer is held, not an event. The click comes from the
  // change from held to not held, so repeating either state adds nothing.
  root().UpdatePointer(true, {152, 151});
  EXPECT_EQ(clicks, 1);
  root().UpdatePointer(false, {152, 151});
  root().UpdatePointer(false, {152, 151});
  EXPECT_EQ(clicks, 2);

  // A screen that changes after the design resolution was set keeps the fit.
  root().SetScreenSize(1500, 2668);
  // Both ratios are now 2 (1500/750 and 2668/1334), so the design size fits exactly in both
  // directions.
  EXPECT_FLOAT_EQ(root().ContentScale(), 2);
  EXPECT_FLOAT_EQ(root().Height(), 1334);
}

TEST_F(InputTest, ClicksBubbleFromTheDeepestHitAndCanBeStopped) {
  Component& v = root().Add(Make("TestView"));
  auto* btn = v.GetChildAs<Button>("btnOk");
  std::vector<std::string> order;
  btn->onClick.Add([&](EventContext& e) {
    order.push_back("button");
    EXPECT_EQ(e.sender, btn);
    // The initiator is the deepest object hit, the title inside the button, while the sender is
    // the object whose listeners are running.
    EXPECT_EQ(e.initiator->Name(), "title");
  });
  v.onClick.Add([&] { order.push_back("view"); });
  root().onClick.Add([&] { order.push_back("root"); });
  EXPECT_TRUE(tap::Tap(root(), v, "btnOk").reached);
  EXPECT_EQ(order, (std::vector<std::string>{"button", "view", "root"}));

  order.clear();
  // Added after the first listener, which still runs and records "button". Stopping ends the way
  // up to the view and the root.
  btn->onClick.Add([](EventContext& e) { e.StopPropagation(); });
  tap::Tap(root(), v, "btnOk");
  EXPECT_EQ(order, (std::vector<std::string>{"button"}));
}

TEST_F(InputTest, AClickNeedsPressAndReleaseOnTheSameObject) {
  Component& v = root().Add(Make("TestView"));
  int ok = 0, tab = 0, begins = 0;
  v.GetChild("btnOk")->onClick.Add([&] { ++ok; });
  v.GetChild("btnTab0")->onClick.Add([&] { ++tab; });
  v.GetChild("btnOk")->onTouchBegin.Add([&] { ++begins; });
  root().PointerDown(tap::CentreOf(v, "btnOk"));
  EXPECT_TRUE(root().IsTouchOverUI());
  EXPECT_EQ(begins, 1);
  // The press belongs to btnOk and the release to btnTab0, so neither gets a click.
  root().PointerMove(tap::CentreOf(v, "btnTab0"));
  root().PointerUp(tap::CentreOf(v, "btnTab0"));
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(tab, 0);

  root().PointerDown({740, 1330});  // nothing there: the background image is untouchable
  EXPECT_FALSE(root().IsTouchOverUI());
  root().PointerUp({740, 1330});
}

TEST_F(InputTest, AListenerMayDestroyTheObjectsItsEventBubblesThrough) {
  Component& v = root().Add(Make("TestView"));
  int later = 0;
  // The returned owner is dropped at once, which destroys the view and the button in the middle of
  // their own event. From then on v is a dangling reference, so the tap uses fixed coordinates,
  // the centre of btnOk.
  v.GetChild("btnOk")->onClick.Add([&] { root().RemoveChild(v); });  // destroys the view
  root().onClick.Add([&] { ++later; });
  tap::TapAt(root(), {200, 140});
  EXPECT_EQ(root().NumChildren(), 0);
  EXPECT_EQ(later, 1) << "the event still reaches the living ancestors";
}

TEST_F(InputTest, ButtonsShowTheirPressedLookAndPlayTheClickSound) {
  std::vector<std::string> played;
  root().Config().buttonSound = "click";
  root().Config().playSound = [&](const std::string& s, float volume) {
    played.push_back(s);
    EXPECT_FLOAT_EQ(volume, 1);
  };
  Component& v = root().Add(Make("TestView"));
  auto* btn = v.GetChildAs<Button>("btnOk");
  EXPECT_EQ(btn->Title(), "确定");
  EXPECT_FALSE(btn->GetChild("pressedBg")->IsVisibleInTree());

  // Press and release are separate steps here so the state between them can be looked at.
  tap::Press(root(), v, "btnOk");
  EXPECT_TRUE(btn->Pressed());
  EXPECT_EQ(btn->GetController("button")->SelectedPage(), "down");
  EXPECT_TRUE(btn->GetChild("pressedBg")->IsVisibleInTree());
  EXPECT_TRUE(played.empty()) << "the sound comes with the click, not the press";
  tap::Release(root());
  EXPECT_FALSE(btn->Pressed());
  EXPECT_EQ(btn->GetController("button")->SelectedPage(), "up");
  EXPECT_EQ(played, (std::vector<std::string>{"click"}));
}

TEST_F(InputTest, RadioButtonsSelectTheirControllerPage) {
  Component& v = root().Add(Make("TestView"));
  Controller* c1 = v.GetController("c1");
  int changes = 0;
  c1->onChanged.Add([&] { ++changes; });
  tap::Tap(root(), v, "btnTab2");
  EXPECT_EQ(c1->SelectedIndex(), 2);
  EXPECT_TRUE(v.GetChildAs<Button>("btnTab2")->Selected());
  EXPECT_FALSE(v.GetChildAs<Button>("btnTab0")->Selected());
  // The page is already 2, so a second tap on the same radio button neither clears it nor raises
  // onChanged again.
  tap::Tap(root(), v, "btnTab2");
  EXPECT_EQ(changes, 1);
}

TEST_F(InputTest, ListsRenderItemsReportItemClicksAndScrollWhenDragged) {
  Component& v = root().Add(Make("TestView"));
  auto* list = v.GetChildAs<List>("list");
  std::vector<int> rendered;
  list->itemRenderer = [&](int i, Object& item) {
    rendered.push_back(i);
    // The index is kept on the item so the click listener can read back which one was tapped.
    item.data = i;
    item.As<Component>()->GetChildAs<TextField>("txtName")->SetText("第" + std::to_string(i));
  };
  list->SetNumItems(6);
  EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_FLOAT_EQ(list->GetChildAt(2)->Y(), 120);  // 50 high, 10 apart
  // Six items of 50 with five gaps of 10 make 350. The view shows 220, which leaves 130 to scroll.
  EXPECT_FLOAT_EQ(list->MaxScroll(), 350 - 220);

  std::vector<int> clicked;
  list->onClickItem.Add(
      [&](EventContext& e) { clicked.push_back(std::any_cast<int>(e.item->data)); });
  // The list starts at y 600, item 1 begins 60 below that, and 25 more is half its height.
  tap::TapAt(root(), {200, 600 + 60 + 25});
  EXPECT_EQ(clicked, (std::vector<int>{1}));
  EXPECT_TRUE(tap::TapItem(root(), v, "list", 3).reached);
  EXPECT_EQ(clicked, (std::vector<int>{1, 3}));
  EXPECT_THROW(tap::TapItem(root(), v, "list", 9), tap::TapError);

  // A drag scrolls the list and is no click.
  root().PointerDown({200, 790});
  root().PointerMove({200, 760});
  root().PointerMove({200, 700});
  root().PointerUp({200, 700});
  // The pointer went from 790 up to 700, so the list moved by 90, within the limit of 130.
  EXPECT_FLOAT_EQ(list->ScrollPos(), 90);
  EXPECT_EQ(clicked.size(), 2u);

  // Two items take 110, less than the view's 220, so there is nothing left to scroll and the
  // position falls from 90 to 0.
  list->SetNumItems(2);  // shrinking keeps the first items and the scroll in range
  EXPECT_EQ(list->NumItems(), 2);
  EXPECT_FLOAT_EQ(list->ScrollPos(), 0);
  list->SetNumItems(4);  // pooled items come back
  EXPECT_EQ(list->NumItems(), 4);
}
