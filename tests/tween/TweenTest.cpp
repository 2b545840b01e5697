/*
 * Drives a tween engine by hand with chosen time steps and checks when it reads, writes and calls
 * back. A tween is made through the engine, shaped by chained setters on its handle, and advanced
 * by Update, which takes a scaled and an unscaled delta. Much of the suite is about endings:
 * natural completion, kills, lost links, throwing callbacks and handles that outlive their tween.
 * The rule throughout is that completion is reported at most once and nothing is called on a tween
 * that has been killed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/base/Guard.h"
#include "platform/base/Log.h"
#include "platform/tween/TweenEngine.h"

namespace {

using tween::Ease;
using tween::LoopType;
using tween::Tween;

constexpr float kFrame = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
 protected:
  // The two deltas are separate so that a test can stop scaled time while unscaled time runs on.
  void Frames(int n, float scaled = kFrame, float unscaled = kFrame) {
    for (int i = 0; i < n; ++i)
      engine.Update(scaled, unscaled);
  }
  // A float tween of `value` that counts its calls.
  Tween Float(float end, float duration) {
    // All tweens made here write the same value and the same counters. A test that makes several
    // therefore sees totals, and its second tween starts from wherever the first left the value.
    return engine
        .To([this] { return value; },
            [this](float v) {
              value = v;
              ++sets;
            },
            end, duration)
        .OnUpdate([this] { ++updates; })
        .OnComplete([this] { ++completes; });
  }

  tween::TweenEngine engine;
  float value = 0.0f;
  int sets = 0;
  int updates = 0;
  int completes = 0;
};

TEST_F(TweenTest, FloatTweenFollowsItsEaseAndCompletesOnceAtTheExactEnd) {
  value = 2.0f;
  Tween t = Float(4.0f, 1.0f).SetEase(Ease::Linear);
  EXPECT_TRUE(t.IsActive());
  EXPECT_TRUE(t.IsPlaying());
  Frames(30);
  // Halfway through a linear run from 2 to 4. The end value below is compared exactly, because the
  // last step must set the target itself and not a rounded neighbour.
  EXPECT_NEAR(value, 3.0f, 1e-4f);
  EXPECT_EQ(updates, 30);
  Frames(30);
  EXPECT_EQ(value, 4.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(updates, 60);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  Frames(10);
  EXPECT_EQ(updates, 60);
  EXPECT_EQ(engine.ActiveCount(), 0);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  Float(1.0f, 1.0f);
  engine.Update(0.5f, 0.5f);
  EXPECT_NEAR(value, 0.75f, 1e-5f);
}

TEST_F(TweenTest, TwelveFramesMakeAFifthOfASecond) {
  Float(1.0f, 0.2f).SetEase(Ease::Linear);
  Frames(11);
  EXPECT_EQ(completes, 0);
  // One sixtieth has no exact float form, so twelve frames need not add up to exactly 0.2. The
  // tween must still end on the twelfth frame, not one frame late.
  Frames(1);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, IntTweenRoundsToTheNearestAndCountsDown) {
  int shown = 5;
  std::vector<int> seen;
  engine.To([&] { return shown; }, [&](int v) { shown = v; }, 0, 5.0f)
      .SetEase(Ease::Linear)
      .OnUpdate([&] { seen.push_back(shown); });
  engine.Update(1.2f, 1.2f);
  EXPECT_EQ(shown, 4);  // 3.8
  engine.Update(1.3f, 1.3f);
  EXPECT_EQ(shown, 3);  // 2.5 rounds away from zero
  Frames(200);
  EXPECT_EQ(shown, 0);
  // Read backwards the values must be ascending, which means the number shown never went up during
  // the countdown.
  EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend()));
}

TEST_F(TweenTest, VectorTweensMoveEveryComponent) {
  glm::vec2 scale(0.6f, 0.6f);
  engine.To([&] { return scale; }, [&](glm::vec2 v) { scale = v; }, glm::vec2(1.0f), 0.3f)
      .SetEase(Ease::OutBounce);
  engine.Update(0.15f, 0.15f);
  // 0.15 of 0.3 seconds is progress 0.5, where OutBounce gives 0.765625, so both components should
  // be 0.6 + 0.4 * 0.765625 = 0.90625.
  const float expected = 0.6f + 0.4f * tween::Evaluate(Ease::OutBounce, 0.5f);
  EXPECT_NEAR(scale.x, expected, 1e-5f);
  EXPECT_NEAR(scale.y, expected, 1e-5f);

  glm::vec3 pos(1.0f, 2.0f, 3.0f);
  engine.To([&] { return pos; }, [&](glm::vec3 v) { pos = v; }, glm::vec3(3.0f, 2.0f, -1.0f), 1.0f)
      .SetEase(Ease::Linear);
  Frames(200);
  EXPECT_EQ(scale, glm::vec2(1.0f));
  EXPECT_EQ(pos, glm::vec3(3.0f, 2.0f, -1.0f));
}

TEST_F(TweenTest, DelayWaitsWithoutTouchingTheValueAndReadsTheStartAfterIt) {
  // The start is read when the delay ends, not when the tween is made. With the value moved to 5
  // and 0.1 s run past the delay, the result is 5 + (10 - 5) * 0.1 = 5.5; a start of 0 would have
  // given 1.
  Float(10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  engine.Update(0.4f, 0.4f);
  EXPECT_EQ(sets, 0);
  EXPECT_EQ(updates, 0);
  value = 5.0f;               // moved by someone else during the delay
  engine.Update(0.2f, 0.2f);  // 0.1 s past the delay counts
  EXPECT_NEAR(value, 5.5f, 1e-4f);
  engine.Update(0.9f, 0.9f);
  EXPECT_EQ(value, 10.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, RestartLoopsReplayFromTheStartAndCompleteAfterTheLast) {
  Float(1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3);
  engine.Update(1.25f, 1.25f);
  EXPECT_NEAR(value, 0.25f, 1e-5f);
  EXPECT_EQ(completes, 0);
  // Time carries over between loops: 1.25 + 1.5 = 2.75 s is 0.75 into the third and last loop, so
  // nothing has completed yet.
  engine.Update(1.5f, 1.5f);
  EXPECT_NEAR(value, 0.75f, 1e-5f);
  engine.Update(0.25f, 0.25f);
  EXPECT_EQ(value, 1.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, YoyoLoopsComeBack) {
  Float(1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
  // The second loop runs backwards, so 0.25 s into it the value is 1 - 0.25 = 0.75. The next step
  // overshoots the end at 2 s and must stop at 0, where the yoyo began.
  engine.Update(1.25f, 1.25f);
  EXPECT_NEAR(value, 0.75f, 1e-5f);
  engine.Update(1.0f, 1.0f);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, ForeverLoopsNeverCompleteEvenAfterAHugeStep) {
  Tween t = Float(1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(tween::kForever);
  // A million loops pass in one step. Floats near a million are 0.0625 apart, so the half second
  // survives the addition and the value should be 0.5.
  engine.Update(1e6f + 0.5f, 0.0f);
  EXPECT_NEAR(value, 0.5f, 1e-3f);
  Frames(600);
  EXPECT_TRUE(t.IsPlaying());
  EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, UnscaledTweensRunAtTimeScaleZero) {
  float scaledValue = 0.0f;
  engine.To([&] { return scaledValue; }, [&](float v) { scaledValue = v; }, 1.0f, 0.3f);
  Float(1.0f, 0.3f).SetUnscaled();
  // Thirty frames are half a second, longer than both tweens; the scaled one gets a delta of 0 and
  // must stay where it was.
  Frames(30, 0.0f, kFrame);
  EXPECT_EQ(value, 1.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(scaledValue, 0.0f);
}

TEST_F(TweenTest, KillWithoutCompletionNeverCallsBack) {
  Tween t = Float(1.0f, 1.0f);
  Frames(10);
  const float at = value;
  const int updatesBefore = updates;
  t.Kill();
  EXPECT_FALSE(t.IsActive());
  Frames(100);
  EXPECT_EQ(value, at);
  EXPECT_EQ(updates, updatesBefore);
  EXPECT_EQ(completes, 0);
  t.Kill(true);  // already dead: still nothing
  EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, KillWithCompletionJumpsToTheEndAndCompletesOnce) {
  Tween t = Float(1.0f, 1.0f).SetDelay(5.0f);
  t.Kill(true);  // even before it started
  EXPECT_EQ(value, 1.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());
  // Runs past the 5 s delay and the 1 s duration, when the killed tween would have finished by
  // itself and completed a second time.
  Frames(400);
  EXPECT_EQ(completes, 1);

  value = 0.0f;
  Tween yoyo = Float(1.0f, 1.0f).SetLoops(2, LoopType::Yoyo);
  engine.Update(0.5f, 0.5f);
  yoyo.Kill(true);
  EXPECT_EQ(value, 0.0f);  // a yoyo pair ends where it began
  EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, TweenKilledInAnotherTweensCompletionNeverCallsBack) {
  int bCalls = 0;
  float b = 0.0f;
  // Declared before the first tween so that its callback can hold a reference to a handle that is
  // filled in later. The killing tween is also made first, since the test relies on it being
  // updated before its victim.
  Tween tb;
  engine.To([] { return 0.0f; }, [](float) {}, 1.0f, 0.5f).OnComplete([&] { tb.Kill(); });
  tb = engine
           .To([&] { return b; },
               [&](float v) {
                 b = v;
                 ++bCalls;
               },
               1.0f, 0.5f)
           .OnUpdate([&] { ++bCalls; })
           .OnComplete([&] { ++bCalls; });
  Frames(29);
  const int before = bCalls;
  Frames(1);  // both end on this frame; the first kills the second
  EXPECT_EQ(bCalls, before);
  EXPECT_FALSE(tb.IsActive());
  Frames(60);
  EXPECT_EQ(bCalls, before);
}

TEST_F(TweenTest, CompletionMayStartTweensThatBeginWithTheNextUpdate) {
  Tween second;
  float v2 = 0.0f;
  Float(1.0f, 0.5f).OnComplete([&] {
    second =
        engine.To([&] { return v2; }, [&](float v) { v2 = v; }, 1.0f, 0.5f).SetEase(Ease::Linear);
  });
  // The new tween is made inside this Update and must not get any of its time; the following 0.25
  // s then bring it to half of its 0.5 s.
  engine.Update(0.5f, 0.5f);
  EXPECT_TRUE(second.IsActive());
  EXPECT_EQ(v2, 0.0f);
  engine.Update(0.25f, 0.25f);
  EXPECT_NEAR(v2, 0.5f, 1e-5f);
}

TEST_F(TweenTest, CallbacksMayKillEverythingOrTheirOwnTween) {
  Tween self;
  // The callback refers to self, which is assigned after the callback is installed. That works
  // because nothing is called before the first Update.
  self = Float(1.0f, 1.0f).OnUpdate([&] {
    // Setting OnUpdate replaced the counting callback from Float, so this one has to count for
    // itself.
    ++updates;
    if (updates == 3) self.Kill();
  });
  // Ends at about the sixth frame and empties the engine while Update is still going through its
  // tweens, so the engine must cope with its list being killed off in mid-pass.
  Tween other = engine.To([] { return 0.0f; }, [](float) {}, 1.0f, 0.1f).OnComplete([&] {
    engine.KillAll();
  });
  Tween third = engine.To([] { return 0.0f; }, [](float) {}, 1.0f, 5.0f);
  Frames(10);
  EXPECT_EQ(updates, 3);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(other.IsActive());
  EXPECT_FALSE(third.IsActive());
  EXPECT_EQ(engine.ActiveCount(), 0);
}

TEST_F(TweenTest, WeakHandlesAnswerFalseOnceGone) {
  Tween empty;
  EXPECT_FALSE(empty.IsActive());
  empty.Kill(true);
  // Setters on an empty handle do nothing and still return a handle, so a chain needs no check in
  // between.
  empty.SetEase(Ease::Linear).SetLoops(3).OnComplete([] { FAIL(); });

  Tween t = Float(1.0f, 0.1f);
  Frames(10);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  // By now the tween has finished, so the new callback must be dropped: neither the setters nor
  // the forced kill may revive it, and the completion count stays at 1.
  t.OnComplete([] { FAIL(); }).SetLoops(5);
  t.Kill(true);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(t.Duration(), 0.0f);

  Tween outlived;
  {
    tween::TweenEngine local;
    // Destroying the engine drops its tweens without completing them, and the handle notices that
    // the engine is gone instead of reaching into it.
    outlived = local.To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f).OnComplete([] { FAIL(); });
    EXPECT_TRUE(outlived.IsActive());
  }
  EXPECT_FALSE(outlived.IsActive());
  outlived.Kill(true);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
  Tween t = Float(1.0f, 1.0f).SetEase(Ease::Linear);
  engine.Update(0.25f, 0.25f);
  t.Pause();
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  // Time that passes during a pause is lost, not saved up: only the 0.25 s before and the 0.25 s
  // after it count, which gives 0.5.
  engine.Update(0.5f, 0.5f);
  EXPECT_NEAR(value, 0.25f, 1e-5f);
  t.Play();
  engine.Update(0.25f, 0.25f);
  EXPECT_NEAR(value, 0.5f, 1e-5f);
}

TEST_F(TweenTest, KillByTargetKillsOnlyThatTargetsTweens) {
  int windowA = 0;
  int windowB = 0;
  float b = 0.0f;
  Float(1.0f, 1.0f).SetTarget(&windowA);
  Float(1.0f, 1.0f).SetTarget(&windowA);
  Tween tb = engine.To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f).SetTarget(&windowB);
  EXPECT_TRUE(engine.IsTweening(&windowA));
  EXPECT_EQ(engine.KillByTarget(&windowA), 2);
  EXPECT_FALSE(engine.IsTweening(&windowA));
  EXPECT_EQ(engine.KillByTarget(&windowA), 0);
  // A null target matches nothing, so passing one by mistake does not sweep up other tweens.
  EXPECT_EQ(engine.KillByTarget(nullptr), 0);
  Frames(70);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(b, 1.0f);

  Float(3.0f, 1.0f).SetTarget(&windowA);
  EXPECT_EQ(engine.KillByTarget(&windowA, true), 1);
  // A kill with completion sets the end value and calls back at once, without waiting for an
  // Update.
  EXPECT_EQ(value, 3.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(tb.Target(), nullptr);  // finished
}

TEST_F(TweenTest, TweenDiesSilentlyWithItsLinkedTarget) {
  auto link = std::make_unique<tween::Link>();
  Tween t = Float(1.0f, 1.0f).SetLink(*link);
  Frames(5);
  const int setsBefore = sets;
  link.reset();  // the target is destroyed
  // The handle goes dead as soon as the link does, before any Update. The forced kill further down
  // must not write the end value either, since the setter may refer to the destroyed target.
  EXPECT_FALSE(t.IsActive());
  Frames(100);
  t.Kill(true);
  EXPECT_EQ(sets, setsBefore);
  EXPECT_EQ(completes, 0);

  // Any weak_ptr serves as a link; one already expired kills at once.
  auto owner = std::make_shared<int>(7);
  Tween shared = Float(1.0f, 1.0f).SetLink(std::weak_ptr<int>(owner));
  owner.reset();
  Tween late = Float(1.0f, 1.0f).SetLink(std::weak_ptr<int>(owner));
  EXPECT_FALSE(late.IsActive());
  Frames(100);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(sets, setsBefore);
  EXPECT_FALSE(shared.IsActive());

  // Expiring a link cuts off the tweens tied to it, and renewing makes it usable for new ones,
  // which suits an object that is reused instead of destroyed.
  tween::Link pooled;
  pooled.Expire();
  pooled.Renew();
  Float(1.0f, 0.1f).SetLink(pooled);
  Frames(10);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, PathMoveRunsThroughEveryPointAtConstantSpeed) {
  glm::vec3 pos(0.0f);
  std::vector<glm::vec3> seen;
  // The path begins at the current position, so its legs are 1 and 2 units long. Three units in 3
  // s is one unit per second: the corner is reached after 1 s and (1, 1, 0) after 2 s, although an
  // equal share of time per leg would reach the corner at 1.5 s.
  engine
      .Path([&] { return pos; }, [&](glm::vec3 p) { pos = p; },
            {glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(1.0f, 2.0f, 0.0f)}, 3.0f, 10)
      .SetEase(Ease::Linear)
      .OnUpdate([&] { seen.push_back(pos); })
      .OnComplete([&] { seen.push_back(glm::vec3(-1.0f)); });
  engine.Update(1.0f, 1.0f);
  EXPECT_NEAR(pos.x, 1.0f, 1e-5f);
  EXPECT_NEAR(pos.y, 0.0f, 1e-5f);
  engine.Update(1.0f, 1.0f);
  EXPECT_NEAR(pos.x, 1.0f, 1e-5f);
  EXPECT_NEAR(pos.y, 1.0f, 1e-5f);
  engine.Update(0.5f, 0.5f);
  EXPECT_NEAR(pos.y, 1.5f, 1e-5f);
  engine.Update(1.0f, 1.0f);
  EXPECT_EQ(pos, glm::vec3(1.0f, 2.0f, 0.0f));
  // Four updates and one completion. The marker of -1 has to come last, which shows that the final
  // OnUpdate runs before OnComplete.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.back(), glm::vec3(-1.0f));

  // A path whose points all sit at the start ends there without dividing by zero.
  engine.Path([&] { return pos; }, [&](glm::vec3 p) { pos = p; }, {pos, pos}, 1.0f);
  engine.Update(0.5f, 0.5f);
  EXPECT_EQ(pos, glm::vec3(1.0f, 2.0f, 0.0f));
}

TEST_F(TweenTest, ZeroDurationAndDelayedCallComplete) {
  // Even with no duration the tween is carried out by the engine: one Update must write the end
  // value and complete it.
  Float(2.0f, 0.0f);
  int called = 0;
  Tween wait = engine.DelayedCall(1.0f, [&] { ++called; });
  engine.Update(kFrame, kFrame);
  EXPECT_EQ(value, 2.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(called, 0);
  EXPECT_TRUE(wait.IsPlaying());
  Frames(60);
  EXPECT_EQ(called, 1);
}

// The tweens use the one guard of every callback: the escape is counted with the engine's.
TEST_F(TweenTest, ThrowingCallbackStopsOnlyItsOwnTween) {
  platform::LogCapture log;
  // Taken beforehand because the test checks how far the count rises, and earlier tests in the
  // same process may have raised it.
  const long escaped = platform::EscapedSoFar().count;
  engine.To([] { return 0.0f; }, [](float) { throw std::runtime_error("boom"); }, 1.0f, 1.0f)
      .OnComplete([] { FAIL(); });
  Float(1.0f, 0.5f);
  Frames(40);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "tween callback: boom"));
  // A single error over forty frames shows that the throwing tween was stopped at its first throw;
  // if it went on, it would fail again on each frame.
  EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);
  EXPECT_EQ(platform::EscapedSoFar().count, escaped + 1);
}

TEST_F(TweenTest, NegativeOrNanDeltasDoNotMoveTweens) {
  Float(1.0f, 1.0f);
  engine.Update(-1.0f, -1.0f);
  // A NaN added to the elapsed time would stay there for good, so such a delta has to be dropped
  // before it is added.
  engine.Update(std::numeric_limits<float>::quiet_NaN(), 0.0f);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(completes, 0);
}

TEST(DefaultTweenEngineTest, ServesTheFreeCalls) {
  float v = 0.0f;
  int target = 0;
  int called = 0;
  tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f).SetTarget(&target);
  tween::DelayedCall(0.25f, [&] { ++called; });
  // A quarter second is the whole wait of the delayed call but half of the tween, so one has fired
  // and the other is still running.
  tween::Default().Update(0.25f, 0.25f);
  EXPECT_GT(v, 0.0f);
  EXPECT_EQ(called, 1);
  // The default engine outlives this test while the callbacks refer to its local variables, so the
  // unfinished tween must be killed before they go out of scope.
  EXPECT_EQ(tween::KillByTarget(&target), 1);
  EXPECT_EQ(tween::Default().ActiveCount(), 0);
}

}  // namespace
