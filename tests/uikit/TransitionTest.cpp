/*
 * Plays transitions on a component from the test package and samples the animated children at
 * chosen times. The fixture keeps raw pointers to t0 and two of its targets, all of which belong
 * to the view. As the expected values show, t0 lasts one second: the button moves steadily from x
 * 100 to 300 while the title fades from 1 to 0 and is hidden at 0.5 s.
 */
#include <gtest/gtest.h>

#include "UikitFixture.h"
#include "platform/uikit/Transition.h"

using namespace uikit;

class TransitionTest : public UikitTest {
 protected:
  void SetUp() override {
    UikitTest::SetUp();
    view = Make("TestView");
    t0 = view->GetTransition("t0");
    btn = view->GetChild("btnOk");
    title = view->GetChild("txtTitle");
    // A fatal failure in SetUp skips the test body, so the tests can use t0 unchecked.
    ASSERT_NE(t0, nullptr);
  }
  std::unique_ptr<Component> view;
  Transition* t0 = nullptr;
  Object* btn = nullptr;
  Object* title = nullptr;
};

TEST_F(TransitionTest, PlaysOnceThroughItsItemsAndCallsBack) {
  int done = 0;
  t0->Play([&] { ++done; });
  EXPECT_TRUE(t0->IsPlaying());
  Frames(0.25f);
  EXPECT_NEAR(btn->X(), 150, 2);
  EXPECT_TRUE(title->Visible());
  EXPECT_NEAR(title->Alpha(), 0.75f, 0.02f);
  Frames(0.3f);
  EXPECT_FALSE(title->Visible()) << "the visibility key at 0.5 s";
  Frames(0.5f);
  EXPECT_FALSE(t0->IsPlaying());
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(btn->X(), 300);
  EXPECT_FLOAT_EQ(title->Alpha(), 0);
}

TEST_F(TransitionTest, RepeatsAfterADelayAndForever) {
  int done = 0;
  t0->Play(2, 0.5f, [&] { ++done; });
  Frames(0.4f);
  EXPECT_FLOAT_EQ(btn->X(), 100) << "still waiting out the delay";
  EXPECT_TRUE(t0->IsPlaying());
  // This makes 1.75 s in total: the 0.5 s delay, one full loop and 0.25 s more. The delay comes
  // only before the first loop; if repeated, it would still be holding the second one back.
  Frames(1.35f);  // 0.25 s into the second loop
  EXPECT_NEAR(btn->X(), 150, 4);
  EXPECT_NEAR(title->Alpha(), 0.75f, 0.05f) << "a new loop starts from the first keys";
  Frames(1.0f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(t0->IsPlaying());

  t0->Play(-1, 0, [&] { ++done; });
  Frames(10.0f);
  EXPECT_TRUE(t0->IsPlaying());
  EXPECT_EQ(done, 1);
}

TEST_F(TransitionTest, StopJumpsToTheEndAndDropsTheCallback) {
  int done = 0;
  t0->Play(-1, 0, [&] { ++done; });
  Frames(0.2f);
  t0->Stop();
  EXPECT_FALSE(t0->IsPlaying());
  EXPECT_FLOAT_EQ(btn->X(), 300);
  EXPECT_FALSE(title->Visible());
  Frames(1.0f);
  EXPECT_EQ(done, 0);

  t0->Play([&] { ++done; });
  // Play has already put the button back on its first key, 100, before any frame runs, so that is
  // where it stays.
  t0->Stop(false, true);  // stay where it is, but report completion
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(btn->X(), 100);
}

TEST_F(TransitionTest, TheCompletionMayPlayItAgain) {
  int loops = 0;
  // The lambda captures its own variable by reference to pass itself on, so the variable must
  // outlive the last play.
  std::function<void()> again = [&] {
    if (++loops < 3) t0->Play(again);
  };
  t0->Play(again);
  Frames(4.0f);
  EXPECT_EQ(loops, 3);
  EXPECT_FALSE(t0->IsPlaying());
}

TEST_F(TransitionTest, FromLessItemsStartAtTheCurrentValueAndTimeScaleIsHonoured) {
  Transition* t1 = view->GetTransition("t1");
  Object* n5 = view->GetChild("n5");
  n5->SetScale(0.5f, 0.5f);
  t1->Play();
  for (int i = 0; i < 60; ++i)
    tween::Default().Update(0.0f, 1.0f / 60.0f);
  EXPECT_TRUE(t1->IsPlaying()) << "scaled time stands still";
  t1->Stop(false);

  t1->SetIgnoreTimeScale(true);
  t1->Play();
  // Forty steps are about 0.67 s of unscaled time, which must cover the whole of t1.
  for (int i = 0; i < 40; ++i)
    tween::Default().Update(0.0f, 1.0f / 60.0f);
  EXPECT_FALSE(t1->IsPlaying());
  EXPECT_FLOAT_EQ(n5->ScaleX(), 2);
  EXPECT_FLOAT_EQ(n5->Rotation(), 90);
}

TEST_F(TransitionTest, DestroyingThePlayingComponentStopsItQuietly) {
  bool called = false;
  t0->Play(-1, 0, [&] { called = true; });
  Frames(0.1f);
  // From here on t0, btn and title dangle, so only the flag and the tween count may be read.
  view.reset();
  Frames(1.0f);
  EXPECT_FALSE(called);
  EXPECT_EQ(tween::Default().ActiveCount(), 0);
}

TEST_F(TransitionTest, InstantKeysAloneApplyAfterTheDelay) {
  Object& label = *view->GetChild("txtTitle");
  TransitionItem hide;
  hide.target = "txtTitle";
  hide.property = TransitionProperty::Visible;
  hide.visible = false;
  Transition& t = view->AddTransition(
      std::make_unique<Transition>(*view, "tHide", std::vector<TransitionItem>{hide}));
  int done = 0;
  t.Play(1, 0.5f, [&] { ++done; });
  Frames(0.3f);
  EXPECT_TRUE(label.Visible());
  EXPECT_TRUE(t.IsPlaying());
  Frames(0.3f);
  EXPECT_FALSE(label.Visible());
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(t.IsPlaying());

  label.SetVisible(true);
  t.Play(-1, 0.1f);  // forever: set once, then it stays playing until stopped
  Frames(0.5f);
  EXPECT_FALSE(label.Visible());
  EXPECT_TRUE(t.IsPlaying());
  t.Stop();
  EXPECT_FALSE(t.IsPlaying());
}
