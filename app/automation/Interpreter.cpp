/*
 * Executes test scripts against the running game, and plays it at random. RunScript parses the
 * text and hands each Command to Interpreter::Run, which acts through the Driver or checks state,
 * and throws LineFailed when a line does not hold. RunMonkey feeds the same interpreter with
 * commands drawn from a seeded generator, tolerates lines that do not hold, and stops on any other
 * exception, printing its steps as a script. Cursors into the host calls and the log make
 * successive expectations follow the order of events. The interpreter hooks the game's frames to
 * move the wall clock along.
 */
#include "app/automation/Interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/GameProcess.h"
#include "app/automation/Driver.h"
#include "app/automation/Script.h"
#include "app/automation/StateDump.h"
#include "game/account/WeChat_AndroidHelps.h"
#include "game/host/AndroidHelper.h"
#include "game/puzzle/MyGameManager.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/ui/UiBase.h"
#include "game/ui/UiManager.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/base/Clock.h"
#include "platform/base/DateTime.h"
#include "platform/base/Guard.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Input.h"
#include "platform/engine/Messages.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/store/SaveFile.h"
#include "platform/uikit/Component.h"
#include "platform/uikit/List.h"
#include "platform/uikit/Root.h"

namespace automation {

namespace {

// A line that does not hold; the message follows "line N: ".
class LineFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Being noreturn, it lets callers use an optional or a pointer straight after the check that calls
// it.
[[noreturn]] void Fail(const std::string& message) {
  throw LineFailed(message);
}

constexpr int kDragFrames = 20;
constexpr float kNumberTolerance = 0.005f;

int ReadInt(const std::string& text, const char* what) {
  const std::optional<int> n = platform::ParseInt(text);
  if (!n) Fail(std::string(what) + " must be a whole number, not '" + text + "'");
  return *n;
}

float ReadFloat(const std::string& text, const char* what) {
  const std::optional<float> x = platform::ParseFloat(text);
  if (!x) Fail(std::string(what) + " must be a number, not '" + text + "'");
  return *x;
}

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts = platform::Split(path, '/');
  for (const std::string& p : parts) {
    if (p.empty()) Fail("bad path '" + path + "'");
  }
  return parts;
}

// Tells the two callbacks that go to a receiver object of their own from all other host answers.
bool IsWeChatAnswer(const std::string& method) {
  return method == "OnCompleteCallback" || method == "OnFaildCallback";
}

// Advances the clock with the frames once a script has set it (or started the game), so
// "wait 120" moves the game's wall clock by two minutes.
class LiveClock {
 public:
  void Set(platform::DateTime now) {
    platform::Clock::Set(now);
    // A fraction left from the old time must not leak into the new one.
    carry_ = 0.0;
  }
  void Tick() {
    if (!platform::Clock::IsSet()) return;
    // Uses unscaled time, so the wall clock keeps its pace when the game slows or stops its own
    // time.
    carry_ += static_cast<double>(engine::Time::unscaledDeltaTime());
    // The clock moves in whole milliseconds and the rest is carried over. Two frames of 16.6 ms
    // advance it by 16 and then 17, leaving 0.2 ms, so nothing is lost over a long wait.
    const auto ms = static_cast<std::int64_t>(std::floor(carry_ * 1000.0));
    if (ms <= 0) return;
    platform::Clock::Advance(platform::TimeSpan(ms));
    carry_ -= static_cast<double>(ms) / 1000.0;
  }

 private:
  double carry_ = 0.0;
};

// Runs one command at a time and remembers what has to last between them: how far the expectations
// have read, and whether the game ended itself.
class Interpreter {
 public:
  Interpreter(app::GameProcess& game, std::ostream& out) : game_(game), out_(out) {
    log_.SetEcho(true);
    game_.SetFrameHook([this] { clock_.Tick(); });
  }
  // The hook captures this object while the game belongs to the caller and lives on, so it must be
  // cleared here.
  ~Interpreter() { game_.SetFrameHook(nullptr); }

  void Run(const Command& c);

  Driver& driver() { return driver_; }
  // An exception the runtime's guard caught since the last call, if any. (The game logs
  // some errors of its own on purpose; an escaped exception is what never should happen.)
  std::optional<std::string> NewEscape() {
    // Compares counts, so several exceptions since the last call give one report, with the text of
    // the latest.
    const platform::Escaped& escaped = platform::EscapedSoFar();
    if (escaped.count == escapedSeen_) return std::nullopt;
    escapedSeen_ = escaped.count;
    return "an exception escaped: " + escaped.last;
  }
  // The live clock's next moment, `by` from now, as a clock line would set it.
  static std::string ClockIn(platform::TimeSpan by) {
    return (platform::Clock::Now() + by).ToString();
  }

 private:
  void NeedGame() const {
    if (!game_.Running()) Fail("the game is not running (start it first)");
  }
  void AfterStep() {
    // The exit dialog's confirm ends the process; what follows sees a stopped game.
    if (game_.Running() && engine::Application::isQuitRequested()) {
      // Called after the frames have returned, so the game is not torn down from inside its own
      // frame. quit_ lets expect-quit tell this ending from others.
      game_.Stop();
      quit_ = true;
    }
  }
  uikit::Object& Find(const std::string& path) const {
    std::string why;
    uikit::Object* o = driver_.Find(path, why);
    if (o == nullptr) Fail(why);
    return *o;
  }
  uikit::Object& FindShown(const std::string& path) const {
    std::string why;
    uikit::Object* o = driver_.FindShown(path, why);
    if (o == nullptr) Fail(why);
    return *o;
  }
  // Worked out when the command runs, so it follows the board and camera as they are at that
  // moment.
  glm::vec2 HoleScreen(const std::string& arg) const {
    std::string why;
    const std::optional<glm::vec2> p = driver_.HolePoint(ReadInt(arg, "the hole"), why);
    if (!p) Fail(why);
    return *p;
  }
  void Tap(glm::vec2 at) {
    driver_.Tap(at);
    AfterStep();
  }
  void Press(glm::vec2 at) {
    driver_.Press(at);
    AfterStep();
  }
  void Frames(int n) {
    game_.Frames(n);
    AfterStep();
  }

  // --- the save ---
  template <typename F>
  void WithPrefs(F&& use) {
    // A running game's own save is used, so that it sees changes at once. Otherwise the file is
    // opened for this one call and closed on return; callbacks must copy out whatever they want to
    // keep.
    if (game_.Running()) {
      use(store::SaveFile::Default().Prefs());
      return;
    }
    std::unique_ptr<store::SaveFile> save = store::SaveFile::Open(game_.Config().dataDir);
    use(save->Prefs());
  }
  void ExpectPref(const std::string& key, const std::string& expected);
  std::optional<std::size_t> FindCall(const std::vector<std::string>& args) const;
  void ExpectCall(const std::vector<std::string>& args);
  void ExpectNoCall(const std::vector<std::string>& args);
  void ExpectLog(const std::string& text);

  app::GameProcess& game_;
  std::ostream& out_;
  // Initialised from game_, so it must stay declared after it.
  Driver driver_{game_};
  LiveClock clock_;
  platform::LogCapture log_;
  bool quit_ = false;  // the game ended itself
  // Index of the first host call that no expect-call has consumed yet; logCursor_ does the same
  // for log entries.
  std::size_t callCursor_ = 0;
  std::size_t logCursor_ = 0;
  // Starts from the present count, so exceptions from before this interpreter are not blamed on
  // its commands.
  long escapedSeen_ = platform::EscapedSoFar().count;
};

void Interpreter::ExpectPref(const std::string& key, const std::string& expected) {
  std::optional<store::Preferences::Value> value;
  WithPrefs([&](store::Preferences& prefs) {
    // Goes through all entries because the stored type is not known beforehand, and that type
    // decides how to compare.
    prefs.ForEach([&](const std::string& k, const store::Preferences::Value& v) {
      if (k == key) value = v;
    });
  });
  if (!value) Fail("no preference '" + key + "' is stored");
  if (const auto* text = std::get_if<std::string>(&*value)) {
    // Text must match exactly; the tolerance below is for numbers only.
    if (*text != expected) Fail("'" + key + "' is \"" + *text + "\", not \"" + expected + "\"");
    return;
  }
  const float want = ReadFloat(expected, "the value");
  const float have = std::holds_alternative<int>(*value) ? static_cast<float>(std::get<int>(*value))
                                                         : std::get<float>(*value);
  if (std::fabs(have - want) > kNumberTolerance) {
    std::ostringstream s;
    s << "'" << key << "' is " << have << ", not " << expected;
    Fail(s.str());
  }
}

// Finds the first unconsumed call with this method whose leading arguments match as text. Further
// arguments are allowed: "Foo 1" matches Foo(1, 2) but not Foo(2, 1) or Foo().
std::optional<std::size_t> Interpreter::FindCall(const std::vector<std::string>& args) const {
  const std::vector<native::HostCall> calls = game_.HostCalls();
  for (std::size_t i = callCursor_; i < calls.size(); ++i) {
    const native::HostCall& call = calls[i];
    if (call.method != args[0] || call.args.size() + 1 < args.size()) continue;
    bool same = true;
    for (std::size_t a = 1; a < args.size() && same; ++a)
      same = native::ToText(call.args[a - 1]) == args[a];
    if (same) return i;
  }
  return std::nullopt;
}

// Leaves the cursor where it is, so a later expect-call still searches the same calls.
void Interpreter::ExpectNoCall(const std::vector<std::string>& args) {
  if (const auto i = FindCall(args)) {
    const native::HostCall call = game_.HostCalls()[*i];
    Fail("the host was called " + call.method + native::ToText(call.args) +
         " since the last expect-call");
  }
}

void Interpreter::ExpectCall(const std::vector<std::string>& args) {
  if (const auto i = FindCall(args)) {
    // Moves past the match and thereby past everything before it. After calls A, B, A, expecting B
    // and then A holds, while expecting B twice fails.
    callCursor_ = *i + 1;
    return;
  }
  // Lists the unconsumed calls in the message, so a failing script shows what happened instead.
  const std::vector<native::HostCall> calls = game_.HostCalls();
  std::string want = args[0] + "(";
  for (std::size_t a = 1; a < args.size(); ++a)
    want += (a > 1 ? ", " : "") + args[a];
  want += ")";
  std::string seen;
  for (std::size_t i = callCursor_; i < calls.size(); ++i)
    seen += (seen.empty() ? "" : ", ") + calls[i].method + native::ToText(calls[i].args);
  Fail("no host call " + want +
       " since the last expect-call; calls since: " + (seen.empty() ? "none" : seen));
}

// Has its own cursor, apart from the one for host calls, so the two kinds of expectation do not
// disturb each other's order.
void Interpreter::ExpectLog(const std::string& text) {
  const auto& entries = log_.Entries();
  for (std::size_t i = logCursor_; i < entries.size(); ++i) {
    if (entries[i].text.find(text) != std::string::npos) {
      logCursor_ = i + 1;
      return;
    }
  }
  Fail("no log line holds \"" + text + "\" since the last expect-log");
}

// Arguments are indexed without a size check, so a Command must already carry as many as its name
// needs. Commands that run frames go through AfterStep, which notices a quit.
void Interpreter::Run(const Command& c) {
  const std::string& name = c.name;
  const std::vector<std::string>& a = c.args;
  if (name == "clock") {
    const auto when = platform::DateTime::Parse(a[0] + " " + a[1]);
    if (!when) Fail("bad date-time '" + a[0] + " " + a[1] + "' (YYYY-MM-DD HH:MM:SS)");
    clock_.Set(*when);
  } else if (name == "start") {
    if (game_.Running()) Fail("the game is already running (use restart)");
    // Without a clock line the script starts from the present time. Setting it matters, because
    // Tick moves only a clock that was set.
    if (!platform::Clock::IsSet()) clock_.Set(platform::Clock::Now());
    game_.Start();
    quit_ = false;
    Frames(1);
  } else if (name == "restart") {
    NeedGame();
    // Log, cursors and clock carry over, so expectations can span the restart.
    game_.Stop();
    game_.Start();
    Frames(1);
  } else if (name == "frames") {
    NeedGame();
    const int n = ReadInt(a[0], "the frame count");
    if (n < 0) Fail("the frame count must be 0 or more");
    Frames(n);
  } else if (name == "wait") {
    NeedGame();
    const float s = ReadFloat(a[0], "the time");
    if (s < 0) Fail("the time must be 0 or more");
    game_.Seconds(static_cast<double>(s));
    AfterStep();
  } else if (name == "set-int") {
    const int v = ReadInt(a[1], "the value");
    WithPrefs([&](store::Preferences& p) {
      if (!p.SetInt(a[0], v)) Fail("the save did not take '" + a[0] + "'");
    });
  } else if (name == "set-float") {
    const float v = ReadFloat(a[1], "the value");
    WithPrefs([&](store::Preferences& p) {
      if (!p.SetFloat(a[0], v)) Fail("the save did not take '" + a[0] + "'");
    });
  } else if (name == "set-text") {
    WithPrefs([&](store::Preferences& p) {
      if (!p.SetString(a[0], a[1])) Fail("the save did not take '" + a[0] + "'");
    });
  } else if (name == "tap") {
    Tap(driver_.ScreenPointOf(FindShown(a[0])));
  } else if (name == "tap-if-open") {
    NeedGame();
    // A closed window is simply passed over. In an open one the object must still be shown, or the
    // line fails.
    if (driver_.IsOpen(SplitPath(a[0])[0])) Tap(driver_.ScreenPointOf(FindShown(a[0])));
  } else if (name == "tap-item") {
    auto* list = dynamic_cast<uikit::List*>(&FindShown(a[0]));
    if (list == nullptr) Fail("'" + a[0] + "' is not a list");
    const int index = ReadInt(a[1], "the item index");
    if (index < 0 || index >= list->NumItems())
      Fail("'" + a[0] + "' has no item " + a[1] + " (it has " + std::to_string(list->NumItems()) +
           ")");
    uikit::Object* item = list->GetChildAt(index);
    if (!item->IsVisibleInTree()) Fail("item " + a[1] + " of '" + a[0] + "' is hidden");
    Tap(driver_.ScreenPointOf(*item));
  } else if (name == "tap-at") {
    NeedGame();
    const float x = ReadFloat(a[0], "x");
    const float y = ReadFloat(a[1], "y");
    if (x < 0 || x > 1 || y < 0 || y > 1) Fail("tap-at takes fractions of the screen, 0 to 1");
    // Fractions count from the top left while the engine counts from the bottom: y 0.25 on a
    // 1000-pixel screen becomes 750.
    Tap({x * static_cast<float>(engine::Screen::width()),
         (1.0f - y) * static_cast<float>(engine::Screen::height())});
  } else if (name == "tap-hole") {
    Tap(HoleScreen(a[0]));
  } else if (name == "press-hole") {
    Press(HoleScreen(a[0]));
  } else if (name == "drag-to-hole") {
    // The target is taken once, before any movement; the drag does not follow a hole that shifts
    // meanwhile.
    const glm::vec2 to = HoleScreen(a[0]);
    if (!engine::Input::GetMouseButton(0)) Fail("nothing is pressed (press-hole first)");
    const glm::vec3 p = engine::Input::mousePosition();
    const glm::vec2 from{p.x, p.y};
    // Moves in equal steps, one a frame: from x 100 to 300, step 5 of 20 is at 150 and step 20
    // exactly on the target. The button stays down until a release line. The loop ends early if
    // the game quits.
    for (int i = 1; i <= kDragFrames && game_.Running(); ++i) {
      engine::Input::PointerMove(from + (to - from) * (static_cast<float>(i) / kDragFrames));
      Frames(1);
    }
  } else if (name == "release") {
    NeedGame();
    driver_.Release();
    AfterStep();
  } else if (name == "back") {
    NeedGame();
    engine::Input::PressBack();
    Frames(2);  // the key goes down in one frame and up in the next
  } else if (name == "pause" || name == "resume") {
    NeedGame();
    engine::Application::NotifyPause(name == "pause");
    Frames(1);
  } else if (name == "host-mode") {
    // Needs no running game, so the mode can be chosen before start.
    if (a[0] == "editor") {
      game_.SetHostMode(app::HostMode::Editor);
    } else if (a[0] == "scripted") {
      game_.SetHostMode(app::HostMode::Scripted);
    } else {
      Fail("host-mode is editor or scripted, not '" + a[0] + "'");
    }
  } else if (name == "host") {
    NeedGame();
    const std::string receiver =
        IsWeChatAnswer(a[0]) ? WeChat_AndroidHelps::kObjectName : AndroidHelper::kObjectName;
    // The text is optional; an answer without one is sent with an empty string.
    const std::string text = a.size() > 1 ? a[1] : std::string();
    // With a scripted host the answer goes through it; otherwise it is posted straight to the
    // receiving object.
    if (native::ScriptedHost* host = game_.Scripted()) {
      host->Send(receiver, a[0], text);
    } else {
      engine::Messages::Send(receiver, a[0], text);
    }
    Frames(1);  // the answer arrives in the next message phase
  } else if (name == "open") {
    NeedGame();
    // Windows no screen of the flow opens (the box, the shop) are reached this way.
    UiManager::Instance().ShowWind(a[0]);
    Frames(1);
  } else if (name == "expect-open") {
    NeedGame();
    if (!driver_.IsOpen(a[0])) Fail("window '" + a[0] + "' is not open");
  } else if (name == "expect-closed") {
    NeedGame();
    if (driver_.IsOpen(a[0])) Fail("window '" + a[0] + "' is open");
  } else if (name == "expect-visible") {
    // The lookup itself fails the line, so its result is not needed.
    FindShown(a[0]);
  } else if (name == "expect-hidden") {
    uikit::Object& o = Find(a[0]);
    // The object has to exist, so a misspelt path does not pass as hidden. A closed window is
    // enough for it to count as hidden.
    if (driver_.IsOpen(SplitPath(a[0])[0]) && o.IsVisibleInTree())
      Fail("'" + a[0] + "' is visible");
  } else if (name == "expect-text") {
    uikit::Object& o = Find(a[0]);
    std::string text;
    if (auto* field = dynamic_cast<uikit::TextField*>(&o)) {
      text = field->Text();
    } else if (auto* button = dynamic_cast<uikit::Button*>(&o)) {
      text = button->Title();
    } else {
      Fail("'" + a[0] + "' shows no text");
    }
    if (text != a[1]) Fail("'" + a[0] + "' reads \"" + text + "\", not \"" + a[1] + "\"");
  } else if (name == "expect-pref") {
    ExpectPref(a[0], a[1]);
  } else if (name == "expect-call") {
    ExpectCall(a);
  } else if (name == "expect-no-call") {
    ExpectNoCall(a);
  } else if (name == "expect-log") {
    ExpectLog(a[0]);
  } else if (name == "expect-no-error") {
    // Searches everything captured so far, not just what follows the last expect-log.
    for (const platform::LogEntry& e : log_.Entries())
      if (e.level == platform::LogLevel::Error) Fail("the log holds an error: " + e.text);
  } else if (name == "expect-quit") {
    if (game_.Running()) Fail("the game is still running");
    // quit_ is set only where a quit request was honoured, so a game that is merely stopped does
    // not pass.
    if (!quit_) Fail("the game was not started");
  } else if (name == "expect-hole") {
    NeedGame();
    const int rope = static_cast<int>(ReadFloat(a[0], "rope"));
    const int hole = static_cast<int>(ReadFloat(a[1], "hole"));
    // A rope without a hole gives -1, and a script may expect that value.
    const int at = driver_.HoleOf(rope);
    if (at != hole)
      Fail("rope " + a[0] + "'s handle is in hole " + std::to_string(at) + ", not " + a[1]);
  } else if (name == "expect-ropes") {
    NeedGame();
    const int want = static_cast<int>(ReadFloat(a[0], "count"));
    // Before the manager exists the board counts as having no ropes, so expecting 0 holds.
    const int have = MyGameManager::HasInstance()
                         ? static_cast<int>(MyGameManager::Instance().currRopes.size())
                         : 0;
    if (have != want) Fail(std::to_string(have) + " ropes are on the board, not " + a[0]);
  } else if (name == "expect-audio") {
    if ((a[0] != "music" && a[0] != "sound") || (a[1] != "on" && a[1] != "off"))
      Fail("expect-audio takes music|sound and on|off");
    const bool muted =
        a[0] == "music" ? audio::Player().MusicMuted() : audio::Player().SoundMuted();
    // True when the state differs from the wanted one: muted while "on" was asked for, or not
    // muted while "off" was.
    if (muted != (a[1] == "off"))
      Fail(a[0] + " is " + (muted ? "muted" : "playing") + ", not " + a[1]);
  } else if (name == "dump") {
    // Copied out, because the preferences may be closed again when WithPrefs returns.
    std::vector<std::pair<std::string, store::Preferences::Value>> prefs;
    WithPrefs([&](store::Preferences& p) {
      p.ForEach([&](const std::string& k, const store::Preferences::Value& v) {
        prefs.emplace_back(k, v);
      });
    });
    out_ << DumpState(game_.Running(), prefs, game_.HostCalls()).dump() << std::endl;
  } else {
    Fail("unknown command '" + name + "'");
  }
}

}  // namespace

// Returns 0 when every line held, 1 at the first that did not and 2 when the text does not parse;
// in that last case nothing has been run.
int RunScript(std::string_view text, app::GameProcess& game, std::ostream& out, std::ostream& err) {
  const Script script = ParseScript(text);
  if (script.error) {
    err << "line " << script.error->line << ": " << script.error->message << "\n";
    return 2;
  }
  platform::Log::SetEchoLevel(platform::LogLevel::Warning);
  Interpreter interpreter(game, out);
  for (const Command& c : script.commands) {
    try {
      interpreter.Run(c);
    } catch (const LineFailed& e) {
      err << "line " << c.line << ": " << e.what() << "\n";
      return 1;
    } catch (const std::exception& e) {
      err << "line " << c.line << ": " << c.name << " failed: " << e.what() << "\n";
      return 1;
    }
  }
  return 0;
}

namespace {

// Host answers the monkey gives: every answer the game listens to, with texts good and bad.
const char* const kAdAnswers[] = {
    "AdCompleteCallback", "AdCloseCallback", "AdIntCompleteCallback",   "AdIntCloseCallback",
    "AdErrorCallback",    "AdNoAdCallback",  "IntAdExtraParamsCallback"};
// These must be names that IsWeChatAnswer knows, or the answers would go to the other receiver.
const char* const kWeChatAnswers[] = {"OnCompleteCallback", "OnFaildCallback"};
const char* const kTexts[] = {"",
                              "0",
                              "3000",
                              "125000",
                              "-50000",
                              "-2147483648",
                              "abc",
                              "1e400",
                              "{1:0,2:1,3:0}",
                              "{1:x,,:}",
                              "张三#http://127.0.0.1:9/a.png#120000",
                              "#",
                              "5,3,60",
                              "{\"name\":\"x\"}"};
// Windows a player reaches only through others: the monkey opens them directly, as scripts do.
// (LaunchView, which reloads the scene, is left out until the reload keeps its pointers.)
const char* const kOpenable[] = {"BoxView", "ShopView", "ChallengeView"};

// Picks random steps for a running game. Choices depend on the seed and on what the game shows, so
// a run repeats only if the game behaves the same.
class Monkey {
 public:
  Monkey(std::uint64_t seed, Interpreter& interpreter, app::GameProcess& game)
      : rng_(seed), interpreter_(interpreter), game_(game) {}

  // The next step: one or a few commands.
  std::vector<Command> Next() {
    // Holds at the very beginning and after the game has quit itself; the cases below may then
    // rely on a running game.
    if (!game_.Running()) return {Make("start")};
    // The limits are cumulative, out of 1000: below 300 is a 30% chance, from 300 to 419 another
    // 12%, and so on down to the last 15 values.
    const int roll = Roll(1000);
    if (roll < 300) return {TapShown()};
    if (roll < 420) return {Make("tap-at", Fraction(), Fraction())};
    if (roll < 560) {
      const int holes = interpreter_.driver().HoleCount();
      // An empty board must be caught here, since Roll(0) would divide by zero.
      if (holes == 0) return {Make("frames", "1")};
      return {Make("tap-hole", std::to_string(Roll(holes))),
              Make("tap-hole", std::to_string(Roll(holes)))};
    }
    if (roll < 620) {
      const int holes = interpreter_.driver().HoleCount();
      if (holes == 0) return {Make("frames", "1")};
      // Both holes are drawn independently, so the drag may also end where it began.
      return {Make("press-hole", std::to_string(Roll(holes))),
              Make("drag-to-hole", std::to_string(Roll(holes))), Make("release")};
    }
    if (roll < 680) return {Make("back")};
    // Waits 0 to 4 frames between the two, so a resume right after a pause is tried as well.
    if (roll < 720) return {Make("pause"), Make("frames", std::to_string(Roll(5))), Make("resume")};
    if (roll < 730) return {Make("restart")};
    if (roll < 850) return {HostAnswer()};
    if (roll < 950) return {Make("frames", std::to_string(1 + Roll(90)))};
    if (roll < 970) return {Make("wait", std::to_string(1 + Roll(20)))};
    if (roll < 985) {
      const platform::TimeSpan by =
          Roll(2) == 0 ? platform::TimeSpan::FromDays(1) : platform::TimeSpan::FromSeconds(3600.0);
      const std::string at = Interpreter::ClockIn(by);
      // The text reads like "2026-01-05 09:00:00": ten characters of date, a space, then the time,
      // which are the two arguments of a clock line.
      return {Make("clock", at.substr(0, 10), at.substr(11))};
    }
    return {Make("open", kOpenable[Roll(std::size(kOpenable))])};
  }

 private:
  // n must not be zero. Taking the remainder directly gives the same numbers with every standard
  // library, which the std distributions do not promise.
  int Roll(std::size_t n) { return static_cast<int>(rng_() % n); }
  std::string Fraction() {
    char text[16];
    // The 10001 possible values run from 0.0000 to 1.0000 with both ends included, all within what
    // tap-at accepts.
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(rng_() % 10001) / 10000.0);
    return text;
  }
  // Empty strings are left out, so an argument that is meant to be empty has to be added by the
  // caller.
  static Command Make(std::string name, std::string a = {}, std::string b = {}) {
    Command c;
    c.name = std::move(name);
    if (!a.empty()) c.args.push_back(std::move(a));
    if (!b.empty()) c.args.push_back(std::move(b));
    return c;
  }

  // The centre of a shown, touchable object of an open window, as a player aims.
  Command TapShown() {
    // These pointers are used only within this call, before another frame can remove the objects.
    // The command keeps just a position.
    std::vector<const uikit::Object*> targets;
    for (const std::string& name : UiManager::Instance().GetAllOpenWindows()) {
      const UiBase* window = interpreter_.driver().Window(name);
      if (window != nullptr && window->ContentPane() != nullptr)
        Collect(*window->ContentPane(), targets);
    }
    // With nothing to aim at, any point on the screen will do.
    if (targets.empty()) return Make("tap-at", Fraction(), Fraction());
    const uikit::Object& target = *targets[static_cast<std::size_t>(Roll(targets.size()))];
    const glm::vec2 px = interpreter_.driver().ScreenPointOf(target);
    const auto fraction = [](float v, int size) {
      char text[16];
      // An object centred outside the screen is tapped at the edge, as tap-at refuses fractions
      // beyond 0 to 1. The lower limit of 1 avoids dividing by an empty screen.
      const double f = std::clamp(static_cast<double>(v) / std::max(size, 1), 0.0, 1.0);
      std::snprintf(text, sizeof text, "%.4f", f);
      return std::string(text);
    };
    return Make(
        "tap-at", fraction(px.x, engine::Screen::width()),
        fraction(static_cast<float>(engine::Screen::height()) - px.y, engine::Screen::height()));
  }
  static void Collect(const uikit::Object& o, std::vector<const uikit::Object*>& out) {
    // A hidden or untouchable object shuts out all its children too. Containers that pass are
    // targets themselves, beside what they hold.
    if (!o.Visible() || !o.Touchable()) return;
    out.push_back(&o);
    if (const auto* c = dynamic_cast<const uikit::Component*>(&o)) {
      for (int i = 0; i < c->NumChildren(); ++i)
        Collect(*c->GetChildAt(i), out);
    }
  }

  Command HostAnswer() {
    const bool wechat = Roll(3) == 0;
    const std::string answer = wechat ? kWeChatAnswers[Roll(std::size(kWeChatAnswers))]
                                      : kAdAnswers[Roll(std::size(kAdAnswers))];
    Command c = Make("host", answer);
    // Added directly because Make would drop the empty text, which is one of the answers to try.
    c.args.push_back(kTexts[Roll(std::size(kTexts))]);
    return c;
  }

  std::mt19937_64 rng_;
  Interpreter& interpreter_;
  app::GameProcess& game_;
};

// A command as a script line, quoted where it must be.
std::string LineOf(const Command& c) {
  std::string line = c.name;
  for (const std::string& a : c.args) {
    // An empty argument needs quotes to be seen at all, and a bare '#' would read as a comment.
    // The text a"b comes out as "a\"b".
    if (!a.empty() && a.find_first_of(" \"#\\") == std::string::npos) {
      line += " " + a;
      continue;
    }
    line += " \"";
    for (char ch : a) {
      if (ch == '"' || ch == '\\') line += '\\';
      line += ch;
    }
    line += "\"";
  }
  return line;
}

}  // namespace

// Returns 0 after the full number of actions and 1 as soon as a command throws or the runtime's
// guard has caught an exception.
int RunMonkey(std::uint64_t seed, int actions, app::GameProcess& game, std::ostream& out,
              std::ostream& err) {
  platform::Log::SetEchoLevel(platform::LogLevel::Error);
  Interpreter interpreter(game, out);
  Monkey monkey(seed, interpreter, game);
  std::vector<std::string> trace;
  const auto run = [&](Command c) -> std::optional<std::string> {
    c.line = static_cast<int>(trace.size()) + 1;
    // Recorded before it runs, so the step that causes a fault is in the trace.
    trace.push_back(LineOf(c));
    try {
      interpreter.Run(c);
    } catch (const LineFailed&) {
      // The monkey's own miss (a hole gone with its level): not the game's fault.
      trace.back() += "  # did not hold";
    } catch (const std::exception& e) {
      return c.name + " threw: " + e.what();
    }
    // Checked after a line that did not hold as well, since its frames may have raised something.
    return interpreter.NewEscape();
  };
  const std::string mode = seed % 2 == 0 ? "editor" : "scripted";
  std::optional<std::string> fault;
  // The fixed start time keeps runs of one seed comparable. Both commands go through run, so the
  // printed script begins with them.
  for (const Command& c :
       {Command{0, "clock", {"2026-01-05", "09:00:00"}}, Command{0, "host-mode", {mode}}}) {
    if (!fault) fault = run(c);
  }
  int done = 0;
  std::set<std::string> seen;  // windows it got to, for the closing line
  // The counter still advances after the action that failed, so a fault in the first action is
  // reported as action 1 and one during the setup as action 0.
  for (; done < actions && !fault; ++done) {
    for (const Command& c : monkey.Next()) {
      // Once something has failed, the remaining commands of the same action are skipped.
      if (!fault) fault = run(c);
    }
    if (game.Running() && UiManager::HasInstance()) {
      for (const std::string& w : UiManager::Instance().GetAllOpenWindows())
        seen.insert(w);
    }
  }
  if (fault) {
    err << "monkey: seed " << seed << ", action " << done << ": " << *fault << "\n"
        << "# the steps so far, a script that replays them:\n";
    for (const std::string& line : trace)
      err << line << "\n";
    return 1;
  }
  out << "monkey: seed " << seed << ": " << actions << " actions, " << trace.size() << " commands, "
      << seen.size() << " windows seen:";
  for (const std::string& w : seen)
    out << " " << w;
  out << "; no escaped error\n";
  return 0;
}

int RunScriptFile(const std::filesystem::path& file, app::GameProcess& game, std::ostream& out) {
  // Opened as binary, so the parser gets the file's bytes unchanged on every platform.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "ropegame: cannot read the script " << file.string() << "\n";
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return RunScript(text.str(), game, out, std::cerr);
}

}  // namespace automation
