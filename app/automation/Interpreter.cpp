#include "app/automation/Interpreter.h"

#include <cmath>
#include <fstream>
#include <iostream>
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
#include "game/ui/UiManager.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/base/Clock.h"
#include "platform/base/DateTime.h"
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
#include "platform/uikit/List.h"
#include "platform/uikit/Root.h"

namespace automation {

namespace {

// A line that does not hold; the message follows "line N: ".
class LineFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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

bool IsWeChatAnswer(const std::string& method) {
  return method == "OnCompleteCallback" || method == "OnFaildCallback";
}

// Advances the clock with the frames once a script has set it (or started the game), so
// "wait 120" moves the game's wall clock by two minutes.
class LiveClock {
 public:
  void Set(platform::DateTime now) {
    platform::Clock::Set(now);
    carry_ = 0.0;
  }
  void Tick() {
    if (!platform::Clock::IsSet()) return;
    carry_ += static_cast<double>(engine::Time::unscaledDeltaTime());
    const auto ms = static_cast<std::int64_t>(std::floor(carry_ * 1000.0));
    if (ms <= 0) return;
    platform::Clock::Advance(platform::TimeSpan(ms));
    carry_ -= static_cast<double>(ms) / 1000.0;
  }

 private:
  double carry_ = 0.0;
};

class Interpreter {
 public:
  Interpreter(app::GameProcess& game, std::ostream& out) : game_(game), out_(out) {
    log_.SetEcho(true);
    game_.SetFrameHook([this] { clock_.Tick(); });
  }
  ~Interpreter() { game_.SetFrameHook(nullptr); }

  void Run(const Command& c);

 private:
  void NeedGame() const {
    if (!game_.Running()) Fail("the game is not running (start it first)");
  }
  void AfterStep() {
    // The exit dialog's confirm ends the process; what follows sees a stopped game.
    if (game_.Running() && engine::Application::isQuitRequested()) {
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
  Driver driver_{game_};
  LiveClock clock_;
  platform::LogCapture log_;
  bool quit_ = false;  // the game ended itself
  std::size_t callCursor_ = 0;
  std::size_t logCursor_ = 0;
};

void Interpreter::ExpectPref(const std::string& key, const std::string& expected) {
  std::optional<store::Preferences::Value> value;
  WithPrefs([&](store::Preferences& prefs) {
    prefs.ForEach([&](const std::string& k, const store::Preferences::Value& v) {
      if (k == key) value = v;
    });
  });
  if (!value) Fail("no preference '" + key + "' is stored");
  if (const auto* text = std::get_if<std::string>(&*value)) {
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

void Interpreter::ExpectNoCall(const std::vector<std::string>& args) {
  if (const auto i = FindCall(args)) {
    const native::HostCall call = game_.HostCalls()[*i];
    Fail("the host was called " + call.method + native::ToText(call.args) +
         " since the last expect-call");
  }
}

void Interpreter::ExpectCall(const std::vector<std::string>& args) {
  if (const auto i = FindCall(args)) {
    callCursor_ = *i + 1;
    return;
  }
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

void Interpreter::Run(const Command& c) {
  const std::string& name = c.name;
  const std::vector<std::string>& a = c.args;
  if (name == "clock") {
    const auto when = platform::DateTime::Parse(a[0] + " " + a[1]);
    if (!when) Fail("bad date-time '" + a[0] + " " + a[1] + "' (YYYY-MM-DD HH:MM:SS)");
    clock_.Set(*when);
  } else if (name == "start") {
    if (game_.Running()) Fail("the game is already running (use restart)");
    if (!platform::Clock::IsSet()) clock_.Set(platform::Clock::Now());
    game_.Start();
    quit_ = false;
    Frames(1);
  } else if (name == "restart") {
    NeedGame();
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
  } else if (name == "tap-hole") {
    Tap(HoleScreen(a[0]));
  } else if (name == "press-hole") {
    Press(HoleScreen(a[0]));
  } else if (name == "drag-to-hole") {
    const glm::vec2 to = HoleScreen(a[0]);
    if (!engine::Input::GetMouseButton(0)) Fail("nothing is pressed (press-hole first)");
    const glm::vec3 p = engine::Input::mousePosition();
    const glm::vec2 from{p.x, p.y};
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
    const std::string text = a.size() > 1 ? a[1] : std::string();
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
    FindShown(a[0]);
  } else if (name == "expect-hidden") {
    uikit::Object& o = Find(a[0]);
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
    for (const platform::LogEntry& e : log_.Entries())
      if (e.level == platform::LogLevel::Error) Fail("the log holds an error: " + e.text);
  } else if (name == "expect-quit") {
    if (game_.Running()) Fail("the game is still running");
    if (!quit_) Fail("the game was not started");
  } else if (name == "expect-audio") {
    if ((a[0] != "music" && a[0] != "sound") || (a[1] != "on" && a[1] != "off"))
      Fail("expect-audio takes music|sound and on|off");
    const bool muted =
        a[0] == "music" ? audio::Player().MusicMuted() : audio::Player().SoundMuted();
    if (muted != (a[1] == "off"))
      Fail(a[0] + " is " + (muted ? "muted" : "playing") + ", not " + a[1]);
  } else if (name == "dump") {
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

int RunScriptFile(const std::filesystem::path& file, app::GameProcess& game, std::ostream& out) {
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
