/*
 * Reads the command line in one pass from left to right, then checks which options may go
 * together. ParseOptions takes each option's value from the argument after it, and ReadCount and
 * ReadSize turn text into numbers. The first bad argument ends the pass with an error, leaving the
 * options read so far in the result. An option given twice keeps its last value.
 */
#include "app/Options.h"

#include "game/levels/Pace.h"
#include "platform/base/Text.h"

namespace app {

namespace {

// Zero is accepted and negatives are refused, which keeps -1 free to mean "not given" in Options.
// The output is untouched on failure.
bool ReadCount(const std::string& text, int& out) {
  const std::optional<int> n = platform::ParseInt(text);
  if (!n || *n < 0) return false;
  out = *n;
  return true;
}

// "WxH" in pixels, each side 1 to kMaxSide.
bool ReadSize(const std::string& text, int& width, int& height) {
  constexpr int kMaxSide = 8192;
  // Splits at the first x: "886x1920" has it at index 3, giving "886" and "1920".
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const std::optional<int> w = platform::ParseInt(text.substr(0, x));
  const std::optional<int> h = platform::ParseInt(text.substr(x + 1));
  // Both sides are checked before either is stored, so a bad height does not leave a new width
  // behind. The limit is repeated in the --size error text in ParseOptions.
  if (!w || !h || *w < 1 || *h < 1 || *w > kMaxSide || *h > kMaxSide) return false;
  width = *w;
  height = *h;
  return true;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves i onto it, so the loop does not read it again
    // as an option. The argument is taken as it stands, even if it starts with dashes. Null means
    // there was none, and the error is already set. The reference a still names the option after i
    // has moved.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        r.error = a + " needs " + what;
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--realtime") {
      o.realtime = true;
    } else if (a == "--probe-window") {
      o.probeWindow = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--data-dir" || a == "--assets" || a == "--script" || a == "--screenshot") {
      const std::string* v = value("a path");
      if (!v) return r;
      // An empty argument counts as present, so it needs its own check.
      if (v->empty()) {
        r.error = a + " needs a path";
        return r;
      }
      (a == "--data-dir" ? o.dataDir
       : a == "--assets" ? o.assets
       : a == "--script" ? o.script
                         : o.screenshot) = *v;
    } else if (a == "--size") {
      const std::string* v = value("a size WxH");
      if (!v) return r;
      if (!ReadSize(*v, o.width, o.height)) {
        r.error = "--size needs WxH in pixels (each 1 to 8192), not '" + *v + "'";
        return r;
      }
    } else if (a == "--pace") {
      const std::string* v = value("fast, human or slow");
      if (!v) return r;
      // The name is only checked here; the options keep the text, not the pace itself.
      if (!levels::PaceNamed(*v)) {
        r.error = "--pace is fast, human or slow, not '" + *v + "'";
        return r;
      }
      o.pace = *v;
    } else if (a == "--frames" || a == "--autoplay" || a == "--monkey" || a == "--actions") {
      const std::string* v = value("a count");
      if (!v) return r;
      int n = 0;
      if (!ReadCount(*v, n)) {
        r.error = a + " needs a count of 0 or more, not '" + *v + "'";
        return r;
      }
      (a == "--frames"     ? o.frames
       : a == "--autoplay" ? o.autoplay
       : a == "--monkey"   ? o.monkey
                           : o.actions) = n;
    } else {
      r.error = "unknown option '" + a + "'";
      return r;
    }
  }
  // These checks wait until every argument is read, so the order of options does not matter. Since
  // -1 means not given, "--autoplay 0" still counts as given.
  if (o.script && o.autoplay >= 0) r.error = "--script and --autoplay cannot be combined";
  if (o.monkey >= 0 && (o.script || o.autoplay >= 0 || o.screenshot))
    r.error = "--monkey cannot be combined with --script, --autoplay or --screenshot";
  // A later check replaces an earlier error. "--monkey 7 --screenshot a.png" first gets the
  // --monkey text, then, with frames still at -1, ends with the one asking for --frames.
  if (o.screenshot && (o.script || o.autoplay >= 0))
    r.error = "--screenshot cannot be combined with --script or --autoplay";
  else if (o.screenshot && o.frames < 1)
    r.error = "--screenshot needs --frames N (1 or more): the picture is of the last frame";
  return r;
}

// The defaults named here (pace fast, 2000 actions) are plain text and must be changed together
// with those in Options.
std::string Usage() {
  return "usage: ropegame [options]\n"
         "  --headless         run without a window (fixed 1/60 s frames, silent audio)\n"
         "  --data-dir DIR     the save folder (DIR/save.db); default: the per-user data folder\n"
         "  --assets DIR       the content folder; default: the one the build was made from\n"
         "  --script FILE      run an automation script (see docs/automation.md)\n"
         "  --realtime         pace headless frames in real time\n"
         "  --frames N         stop after N frames\n"
         "  --size WxH         the screen in pixels, for the window and headless (e.g. 886x1920);\n"
         "                     default: 750x1334 headless, the design shape fitted to the desktop\n"
         "  --screenshot FILE  write the last of --frames N frames to FILE (PNG) and exit\n"
         "  --autoplay N       play N levels by itself, one progress line per level\n"
         "  --pace P           how fast --autoplay taps: fast, human (3 s look, 0.75 s hold,\n"
         "                     1 s after each drop) or slow; default fast\n"
         "  --monkey SEED      random play from SEED, stopping at the first error (see\n"
         "                     docs/automation.md); --actions N steps (default 2000)\n"
         "  --probe-window     exit 0 when a window can be opened, else 1\n";
}

}  // namespace app
