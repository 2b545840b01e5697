// ropegame: the game. A window where one can be opened, else --headless; automation scripts
// (--script) and self-play (--autoplay) run headless.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "app/Backend.h"
#include "app/GameProcess.h"
#include "app/Options.h"
#include "app/WindowBackend.h"
#include "app/automation/Interpreter.h"
#include "game/levels/Pace.h"
#include "platform/base/Log.h"
#include "platform/engine/Application.h"
#include "platform/store/SaveFile.h"

#ifndef RG_ASSETS_DIR
// Fallback for builds that define no path. It is relative, so the assets are looked for under the
// working directory unless the options name another place.
#define RG_ASSETS_DIR "assets"
#endif
#ifndef RG_BUILD_ASSETS_DIR
#define RG_BUILD_ASSETS_DIR ""
#endif

namespace {

// Returns the process's exit status. The modes are tried in a fixed order, so a script wins over
// monkey, monkey over self-play and self-play over a screenshot. Exceptions are left to main.
int Run(const app::Options& o) {
  app::GameConfig config;
  config.assets = o.assets ? *o.assets : std::filesystem::path(RG_ASSETS_DIR);
  if (std::string(RG_BUILD_ASSETS_DIR).size() > 0)
    config.generatedAssets.push_back(RG_BUILD_ASSETS_DIR);
  config.dataDir = o.dataDir ? *o.dataDir : store::SaveFile::UserDataDirectory("ropegame");
  config.realtime = o.realtime;

  std::unique_ptr<app::Backend> backend;
  // A negative count means the mode is off, so --autoplay 0 still selects self-play and with it
  // the headless backend.
  const bool headless = o.headless || o.script || o.autoplay >= 0 || o.monkey >= 0;
  if (headless) {
    // The width alone decides: at 0 the backend's own default size is used and the height is
    // ignored.
    backend =
        o.width > 0 ? app::MakeHeadlessBackend(o.width, o.height) : app::MakeHeadlessBackend();
  } else {
    // The build's generated assets (the font) first.
    std::vector<std::filesystem::path> roots(config.generatedAssets);
    roots.push_back(config.assets);
    std::string why;
    app::WindowSettings window;
    window.width = o.width;
    window.height = o.height;
    backend = app::MakeWindowBackend(roots, window, why);
    if (!backend) {
      std::fprintf(stderr, "ropegame: no window: %s (--headless runs without one)\n", why.c_str());
      return 1;
    }
  }

  // Declared after the backend, so it is destroyed first and the backend outlives it on every way
  // out.
  app::GameProcess game(config, *backend);
  // Scripts and monkey runs get a game that has not been started, which lets a script set
  // preferences before its own start command.
  if (o.script) return automation::RunScriptFile(*o.script, game, std::cout);
  if (o.monkey >= 0)
    return automation::RunMonkey(static_cast<std::uint64_t>(o.monkey), o.actions, game, std::cout,
                                 std::cerr);
  game.Start();
  if (o.autoplay >= 0) {
    // The progress lines are the output; the game's chatter stays out of the way.
    platform::Log::SetEchoLevel(platform::LogLevel::Error);
    return app::AutoPlay(game, o.autoplay, *levels::PaceNamed(o.pace), std::cout);
  }
  if (o.screenshot) {
    // The picture is of the last frame; a game that quits before it writes none.
    std::vector<std::filesystem::path> roots(config.generatedAssets);
    roots.push_back(config.assets);
    // Counting from 1 leaves the last frame to FrameWithScreenshot: with 3 frames this loop runs
    // two and the third is the picture. With 1 or fewer it runs none.
    for (int frame = 1; frame < o.frames && game.Running(); ++frame)
      game.Frame();
    if (!game.Running() || !backend->FrameWithScreenshot(game.Runtime(), *o.screenshot, roots)) {
      std::fprintf(stderr, "ropegame: no screenshot written to %s\n",
                   o.screenshot->string().c_str());
      return 1;
    }
    return 0;
  }
  int frames = 0;
  // A negative frame count sets no limit, while 0 ends the loop before the first frame.
  while (game.Running() && !engine::Application::isQuitRequested() &&
         (o.frames < 0 || frames < o.frames)) {
    game.Frame();
    ++frames;
  }
  return 0;
}

}  // namespace

// Exit status 2 is kept for a bad command line; a missing window or a failure in Run gives 1.
int main(int argc, char** argv) {
  const app::ParseResult parsed =
      app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "ropegame: %s\n%s", parsed.error.c_str(), app::Usage().c_str());
    return 2;
  }
  const app::Options& o = parsed.options;
  if (o.help) {
    std::fputs(app::Usage().c_str(), stdout);
    return 0;
  }
  if (o.probeWindow) {
    std::string why;
    if (app::ProbeWindow(why)) return 0;
    std::fprintf(stderr, "ropegame: no window: %s\n", why.c_str());
    return 1;
  }
  // Run's game and backend are already unwound when a handler prints.
  try {
    return Run(o);
  } catch (const app::StartError& e) {
    std::fprintf(stderr, "ropegame: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ropegame: %s\n", e.what());
    return 1;
  }
}
