/*
 * Steps a Runtime frame by frame and checks what a frame promises about phase order, errors, time,
 * input, messages, pauses and scene changes. Callbacks and small probe components note what they
 * see, and the tests compare the notes after Frame or RunFrames returns. Pointer events, messages,
 * pause notices and scene loads asked for during a frame are held back until a set point in the
 * loop, so a frame must run before their effect can be seen. The particle test at the end needs no
 * Runtime and works by resetting the process-wide statics.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/ProcessStatics.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/Messages.h"
#include "platform/engine/ParticleEmitter.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "tests/engine/TestComponents.h"

using namespace engine;
using enginetest::Count;
using enginetest::Journal;
using enginetest::Recorder;

namespace {

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The journal and the message queue outlive a single test, so leftovers are dropped before the
    // new scene is set.
    Journal().clear();
    Messages::Reset();
    runtime.SetScene(std::make_unique<Scene>("Test"));
  }
  // Looks the scene up on each call. A reference kept across a scene change would point at a freed
  // scene.
  Scene& scene() { return *runtime.scene(); }
  Runtime runtime;
};

// Returning false for an unknown method tells the sender that nobody handled it; the message test
// counts the warning that follows.
class Answering : public Component {
 public:
  std::vector<std::string> got;
  bool OnMessage(const std::string& method, const std::string& text) override {
    if (method != "OnAnswer") return false;
    got.push_back(text);
    return true;
  }
};

class Switcher : public Component {
 public:
  // Static, because the loader creates the component from JSON and the test has no instance to set
  // before Awake runs.
  static inline std::function<void()> onAwake;
  void Awake() override {
    if (onAwake) onAwake();
  }
};

class Pausing : public Component {
 public:
  std::vector<bool> notices;
  void OnApplicationPause(bool paused) override { notices.push_back(paused); }
};

}  // namespace

TEST_F(RuntimeTest, PhasesRunInTheOrderOfTheFrame) {
  std::vector<std::string> order;
  // Added out of order on purpose: the phase decides, not the registration.
  for (Phase p : {Phase::Render, Phase::Pool, Phase::Physics, Phase::Tweens, Phase::Components,
                  Phase::UI, Phase::Messages, Phase::Input}) {
    // The phase is captured by value, since the loop variable is gone by the time Frame calls
    // back.
    runtime.AddPhase(p, "probe",
                     [&order, p] { order.push_back(std::to_string(static_cast<int>(p))); });
  }
  scene().CreateObject("C").AddComponent<Recorder>()->onUpdate = [&](Recorder&) {
    order.push_back("update");
  };
  Messages::Post([&] { order.push_back("message"); });
  runtime.Frame();
  // The digits are the numeric values of the phases. The posted message must run between 0 and 1,
  // and component updates between 2 and 3.
  const std::vector<std::string> expected = {"0", "message", "1", "2", "update",
                                             "3", "4",       "5", "6", "7"};
  EXPECT_EQ(order, expected);
}

TEST_F(RuntimeTest, AnExceptionInOneUpdateIsLoggedAndTheOthersStillRun) {
  platform::LogCapture log;
  Recorder* a = scene().CreateObject("A").AddComponent<Recorder>();
  Recorder* b = scene().CreateObject("B").AddComponent<Recorder>();
  Recorder* c = scene().CreateObject("C").AddComponent<Recorder>();
  b->onUpdate = [](Recorder&) { throw std::runtime_error("rope snapped"); };
  bool tweened = false;
  // Both callbacks are in the same phase, so the second runs only if the first one's exception is
  // caught around that single call.
  runtime.AddPhase(Phase::Tweens, "boom", [] { throw std::runtime_error("tween failed"); });
  runtime.AddPhase(Phase::Tweens, "after", [&] { tweened = true; });
  runtime.Frame();
  runtime.Frame();
  EXPECT_EQ(a->updates, 2);
  EXPECT_EQ(b->updates, 2);
  EXPECT_EQ(c->updates, 2);
  EXPECT_TRUE(tweened);
  // Two errors in each of two frames: B's update and the "boom" callback. A callback that throws
  // is not dropped; it runs again in the next frame.
  EXPECT_EQ(log.Count(platform::LogLevel::Error), 4);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "rope snapped"));
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Recorder.Update on B"));
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "tween failed"));

  // A throwing Awake still lets the object live and update.
  Recorder* d = nullptr;
  GameObject& o = scene().CreateObject("D");
  {
    // Built by hand so that onAwake is set before the component is added. AddComponent then takes
    // ownership and must return the pointer even though Awake throws.
    auto r = std::make_unique<Recorder>();
    r->onAwake = [](Recorder&) { throw std::logic_error("bad wake"); };
    d = static_cast<Recorder*>(o.AddComponent(std::move(r), "Recorder"));
  }
  runtime.Frame();
  EXPECT_EQ(d->updates, 1);
  EXPECT_TRUE(log.Contains("bad wake"));
}

TEST_F(RuntimeTest, PhaseCallbacksMayRemoveThemselves) {
  int calls = 0;
  int id = 0;
  // The id is captured by reference, because it is known only after AddPhase returns. By the first
  // frame it has its value, and the callback can take itself off the list that is being run.
  id = runtime.AddPhase(Phase::Pool, "once", [&] {
    ++calls;
    runtime.RemovePhase(id);
  });
  runtime.RunFrames(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(RuntimeTest, TimeAdvancesAFixedSixtiethAndCapsStalls) {
  runtime.RunFrames(60);
  EXPECT_EQ(Time::frameCount(), 60);
  EXPECT_NEAR(Time::timeAsDouble(), 1.0, 1e-9);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60.0f);
  Time::timeScale(0.0f);
  runtime.Frame();
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 60.0f);
  Time::timeScale(2.0f);
  runtime.Frame(5.0);  // a five-second stall, as after a resume
  // The five seconds are cut to a third of a second, and the time scale of 2 then makes the scaled
  // step 2/3.
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 2.0f / 3.0f);
  // The time scale is process-wide, so it is set back for the tests that follow.
  Time::timeScale(1.0f);
}

TEST_F(RuntimeTest, APressAndReleaseFedTogetherAreSeenInTwoFrames) {
  std::vector<std::string> seen;
  scene().CreateObject("Reader").AddComponent<Recorder>()->onUpdate = [&](Recorder&) {
    std::string s;
    if (Input::GetMouseButtonDown(0)) s += "down ";
    if (Input::GetMouseButton(0)) s += "held ";
    if (Input::GetMouseButtonUp(0)) s += "up ";
    if (Input::BackDown()) s += "back ";
    s += std::to_string(static_cast<int>(Input::mousePosition().x));
    seen.push_back(s);
  };
  Input::PointerDown({10, 20});
  Input::PointerMove({30, 20});
  Input::PointerUp({40, 20});
  Input::PressBack();
  runtime.RunFrames(4);
  // Frame 1 takes only the press, at x = 10. The move to 30 and the release at 40 both fall to
  // frame 2, so 30 is never seen. If press and release shared a frame, a reader that polls once
  // per frame could miss the button being held. Later frames keep the last position and report no
  // new events.
  const std::vector<std::string> expected = {"down held 10", "up back 40", "40", "40"};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(Input::GetMouseButtonDown(1));
}

TEST_F(RuntimeTest, MessagesFromOtherThreadsArriveOnTheMainLoopInOrder) {
  Answering* answer = scene().CreateObject("AndroidHelper").AddComponent<Answering>();
  std::vector<std::string> bridge;
  // A receiver takes messages for a name that no object in the scene bears.
  Messages::AddReceiver("WeChat_AndroidHelps", [&](const std::string& m, const std::string& t) {
    bridge.push_back(m + ":" + t);
  });
  std::thread worker([] {
    for (int i = 0; i < 100; ++i)
      Messages::Send("AndroidHelper", "OnAnswer", std::to_string(i));
    Messages::Send("WeChat_AndroidHelps", "OnCompleteCallback", "1");
  });
  // After the join all sends are done, so the check that nothing has arrived yet does not depend
  // on timing.
  worker.join();
  EXPECT_TRUE(answer->got.empty()) << "nothing runs off the main loop";
  platform::LogCapture log;
  Messages::Send("Nobody", "OnAnswer", "x");
  Messages::Send("AndroidHelper", "OnUnknown", "x");
  runtime.Frame();
  ASSERT_EQ(answer->got.size(), 100u);
  EXPECT_EQ(answer->got.front(), "0");
  EXPECT_EQ(answer->got.back(), "99");
  EXPECT_EQ(bridge, std::vector<std::string>{"OnCompleteCallback:1"});
  // One warning for a target that does not exist, and one for a target that turned the method
  // down.
  EXPECT_EQ(log.Count(platform::LogLevel::Warning), 2);
  EXPECT_TRUE(log.Contains("Nobody"));
  // The receiver holds a reference to the local vector, so it must be removed before the test
  // returns.
  Messages::RemoveReceiver("WeChat_AndroidHelps");
}

TEST_F(RuntimeTest, PauseNoticesReachListenersAndComponentsInTheInputPhase) {
  Pausing* p = scene().CreateObject("MainGame").AddComponent<Pausing>();
  std::vector<bool> heard;
  const int id = Application::AddPauseListener([&](bool paused) { heard.push_back(paused); });
  Application::NotifyPause(true);
  EXPECT_TRUE(p->notices.empty());
  runtime.Frame();
  Application::NotifyPause(false);
  Application::NotifyPause(false);  // repeated: one notice
  runtime.Frame();
  // Each change gets its own frame here, and the second false adds nothing because the state is
  // already false.
  EXPECT_EQ(p->notices, (std::vector<bool>{true, false}));
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  Application::RemovePauseListener(id);
}

TEST_F(RuntimeTest, QuitEndsTheLoopAndSceneLoadsWaitForTheFrameEnd) {
  int frames = 0;
  runtime.AddPhase(Phase::Render, "count", [&] {
    if (++frames == 5) Application::Quit();
  });
  // The fifth frame asks to quit and is itself counted. The 100 is only a ceiling, so a lost quit
  // request would fail the test instead of hanging it.
  EXPECT_EQ(runtime.RunUntilQuit(100), 5);

  platform::LogCapture log;
  Scene* before = runtime.scene();
  // Called during a frame, so the load is put off to the frame's end. No caller is left there to
  // catch an exception, so the failure goes to the log and Frame returns normally.
  runtime.AddPhase(Phase::UI, "load", [&] { runtime.LoadScene("Scenes/DoesNotExist"); });
  runtime.Frame();
  EXPECT_EQ(runtime.scene(), before) << "a failed deferred load keeps the scene";
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Scenes/DoesNotExist"));
}

TEST_F(RuntimeTest, RealtimeRunsKeepTheTargetFrameRate) {
  Runtime paced(RuntimeOptions{.realtime = true});
  Time::targetFrameRate(100);
  const auto start = std::chrono::steady_clock::now();
  paced.RunFrames(11);  // the first frame starts at once, ten intervals follow
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Ten intervals at 100 frames a second make 0.1 s, with 5 ms of slack. There is no upper bound,
  // since a busy machine may take longer.
  EXPECT_GE(took, 0.095);
  // Simulated time stays the fixed sixtieth a frame whatever the pacing.
  EXPECT_NEAR(Time::timeAsDouble(), 11.0 / 60.0, 1e-9);
}

TEST_F(RuntimeTest, ASceneThatLoadsAnotherFromItsAwakeIsNotFreedUnderItself) {
  Resources::SetRoot(RG_FIXTURES_DIR "/engine");
  enginetest::RegisterTestComponents();
  ComponentRegistry::Register<Switcher>("Switcher");
  // Asks for another scene while First is still waking. The Recorder that follows the Switcher on
  // Launcher has yet to wake, so First must not be freed at this point.
  Switcher::onAwake = [this] { runtime.LoadScene("Scenes/Board"); };
  runtime.SetScene(
      BuildScene(nlohmann::json::parse(R"({"name": "First", "objects": [{"name": "Launcher",
          "components": [{"type": "Switcher"}, {"type": "Recorder"}]}]})"),
                 "Scenes/First"));
  // The callback captures this test, and the static member outlives it, so it is cleared before
  // another Switcher can wake.
  Switcher::onAwake = nullptr;
  EXPECT_EQ(runtime.scene()->name(), "First");
  EXPECT_EQ(Count("Awake Launcher"), 1) << "the rest of the scene still wakes";
  // The waiting load is carried out in this frame: Board replaces First, and Launcher is destroyed
  // exactly once.
  runtime.Frame();
  EXPECT_EQ(runtime.scene()->name(), "Board");
  EXPECT_EQ(Count("OnDestroy Launcher"), 1);
}

TEST_F(RuntimeTest, SetSceneInsideAFrameIsRefused) {
  Scene* before = runtime.scene();
  bool refused = false;
  // SetScene replaces the scene at once, which would free it while its components are being
  // updated, so during a frame it throws. LoadScene is the call to use there, since it waits.
  const int id = runtime.AddPhase(Phase::Components, "swap", [&] {
    try {
      runtime.SetScene(std::make_unique<Scene>("Other"));
    } catch (const std::logic_error&) {
      refused = true;
    }
  });
  runtime.Frame();
  runtime.RemovePhase(id);
  EXPECT_TRUE(refused);
  EXPECT_EQ(runtime.scene(), before) << "the scene being walked is not freed";
  runtime.SetScene(std::make_unique<Scene>("Other"));
  EXPECT_EQ(runtime.scene()->name(), "Other") << "outside a frame it is done at once";
}

// A second start in one process plays its effects as the first did.
TEST(ParticleSeeds, EachStartOfAnEffectHasItsOwnSeedAndAStopCountsAfresh) {
  // Each call builds a new scene and a new emitter, so a count that goes on from one call to the
  // next has to be kept outside the emitter.
  const auto seeds = [] {
    Scene scene("Seeds");
    ParticleEmitter* fx = scene.CreateObject("Confetti").AddComponent<ParticleEmitter>();
    std::vector<std::uint32_t> out;
    for (int i = 0; i < 3; ++i) {
      fx->OnEnable();
      out.push_back(fx->seed());
    }
    return out;
  };
  // The reset starts the count afresh, so the first list does not depend on the tests that ran
  // before.
  platform::ProcessStatics::ResetAll();
  const std::vector<std::uint32_t> first = seeds();
  EXPECT_NE(first[0], first[1]);
  EXPECT_NE(first[1], first[2]);
  EXPECT_NE(seeds(), first) << "within one run the count goes on";
  platform::ProcessStatics::ResetAll();
  EXPECT_EQ(seeds(), first);
}
