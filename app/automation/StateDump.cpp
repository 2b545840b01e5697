/*
 * Gathers one JSON snapshot of the program: whether it runs, its windows, preferences, puzzle
 * session and host calls. Preferences and calls come from the caller, while windows and session
 * are read from the game's own singletons, and only when `running` is true. Otherwise those two
 * keys are still written, as an empty array and an empty object.
 */
#include "app/automation/StateDump.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "game/puzzle/MyGameManager.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/state/MyGameInfo.h"
#include "platform/base/Format.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/Window.h"

namespace automation {

nlohmann::json DumpState(
    bool running, const std::vector<std::pair<std::string, store::Preferences::Value>>& prefs,
    const std::vector<native::HostCall>& hostCalls) {
  nlohmann::json out = nlohmann::json::object();
  out["running"] = running;

  nlohmann::json windows = nlohmann::json::array();
  if (running) {
    for (const uikit::Window* w : uikit::Root::Main().Windows())
      windows.push_back(w->Name());
  }
  out["windows"] = std::move(windows);

  auto sorted = prefs;
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  nlohmann::json p = nlohmann::json::object();
  // The capture renames the key to k because C++17 lambdas cannot capture a structured binding
  // directly.
  for (const auto& [key, value] : sorted)
    std::visit(
        [&, &k = key](const auto& v) {
          // JSON stores the number as a double, so a float goes through its shortest text and
          // back; widening it directly would expose its rounding error.
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>) {
            // As the game shows it (99.6, not 99.5999984741211).
            p[k] = std::stod(platform::FormatShortest(v));
          } else {
            p[k] = v;
          }
        },
        value);
  out["prefs"] = std::move(p);

  nlohmann::json session = nlohmann::json::object();
  // Each singleton is tested before use, so a missing one leaves its keys out of the session.
  if (running && MyGameInfo::HasInstance())
    session["currLevel"] = MyGameInfo::Instance().currLevel();
  if (running && MyGameManager::HasInstance()) {
    const MyGameManager& m = MyGameManager::Instance();
    nlohmann::json ropes = nlohmann::json::array();
    for (const int rope : m.currRopes)
      ropes.push_back(rope);
    session["currRopes"] = std::move(ropes);
    session["isChallengeLevel"] = m.isChallengeLevel;
    session["steps"] = m.steps;
    // Where each rope's handle sits: the hole, or -1 (lifted, gone, or not in the level).
    nlohmann::json holes = nlohmann::json::array();
    // The index is the rope number, so there are four entries whatever the level uses: ropes 0 and
    // 2 in holes 5 and 7 give [5, -1, 7, -1].
    for (int rope = 0; rope < 4; ++rope) {
      // The null and size tests come first and guard the HoleOf call below.
      const bool shown =
          m.handleControl && rope < static_cast<int>(m.handleControl->ends.size()) &&
          std::find(m.currRopes.begin(), m.currRopes.end(), rope) != m.currRopes.end();
      holes.push_back(shown ? m.handleControl->HoleOf(rope) : -1);
    }
    session["handleHoles"] = std::move(holes);
  }
  out["session"] = std::move(session);

  nlohmann::json calls = nlohmann::json::array();
  for (const native::HostCall& call : hostCalls) {
    nlohmann::json args = nlohmann::json::array();
    for (const native::HostArg& arg : call.args)
      std::visit([&](const auto& v) { args.push_back(v); }, arg);
    calls.push_back({{"method", call.method}, {"args", std::move(args)}});
  }
  out["hostCalls"] = std::move(calls);
  return out;
}

}  // namespace automation
