/*
 * Checks how command-line words become options and which ones are refused. ParseOptions returns
 * the options together with an error text, and an empty error means the line was accepted, so the
 * tests look at it before the values. Options that were not given keep a marker: no value for a
 * path, -1 for autoplay and monkey, 0 for the width.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

namespace {

using app::ParseOptions;

TEST(Options, ReadsEveryFlag) {
  const auto r = ParseOptions({"--headless", "--data-dir", "/tmp/d", "--assets", "a", "--script",
                               "s.script", "--realtime", "--frames", "30"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_TRUE(r.options.realtime);
  EXPECT_EQ(r.options.dataDir->string(), "/tmp/d");
  EXPECT_EQ(r.options.assets->string(), "a");
  EXPECT_EQ(r.options.script->string(), "s.script");
  EXPECT_EQ(r.options.frames, 30);
  // -1 stands for not given, because 0 is itself a valid count.
  EXPECT_EQ(r.options.autoplay, -1);
  EXPECT_FALSE(ParseOptions({}).options.dataDir.has_value());
  const auto shot = ParseOptions({"--screenshot", "s.png", "--frames", "5"});
  ASSERT_EQ(shot.error, "");
  EXPECT_EQ(shot.options.screenshot->string(), "s.png");
  const auto monkey = ParseOptions({"--monkey", "7", "--actions", "300"});
  ASSERT_EQ(monkey.error, "");
  EXPECT_EQ(monkey.options.monkey, 7);
  EXPECT_EQ(monkey.options.actions, 300);
  EXPECT_EQ(ParseOptions({}).options.monkey, -1);
  const auto size = ParseOptions({"--size", "886x1920"});
  ASSERT_EQ(size.error, "");
  EXPECT_EQ(size.options.width, 886);
  EXPECT_EQ(size.options.height, 1920);
  EXPECT_EQ(ParseOptions({}).options.width, 0);
}

// Expects the exact messages. A missing value and an unusable one are told apart: the second kind
// quotes the word that was given.
TEST(Options, RefusesWhatItCannotUse) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // Both sides of a size must lie in 1 to 8192, so 0, -2 and 9000 fail, as does a third number. A
  // screenshot without --frames and one with 0 frames get the same message; the last row has valid
  // frames, so only the combination is at fault.
  const Case cases[] = {
      {{"--frames"}, "--frames needs a count"},
      {{"--frames", "-3"}, "--frames needs a count of 0 or more, not '-3'"},
      {{"--autoplay", "five"}, "--autoplay needs a count of 0 or more, not 'five'"},
      {{"--data-dir", ""}, "--data-dir needs a path"},
      {{"--script"}, "--script needs a path"},
      {{"--window"}, "unknown option '--window'"},
      {{"--size"}, "--size needs a size WxH"},
      {{"--size", "886"}, "--size needs WxH in pixels (each 1 to 8192), not '886'"},
      {{"--size", "0x1920"}, "--size needs WxH in pixels (each 1 to 8192), not '0x1920'"},
      {{"--size", "886x-2"}, "--size needs WxH in pixels (each 1 to 8192), not '886x-2'"},
      {{"--size", "9000x1920"}, "--size needs WxH in pixels (each 1 to 8192), not '9000x1920'"},
      {{"--size", "886x1920x3"}, "--size needs WxH in pixels (each 1 to 8192), not '886x1920x3'"},
      {{"--script", "a", "--autoplay", "2"}, "--script and --autoplay cannot be combined"},
      {{"--screenshot", "s.png"},
       "--screenshot needs --frames N (1 or more): the picture is of the last frame"},
      {{"--screenshot", "s.png", "--frames", "0"},
       "--screenshot needs --frames N (1 or more): the picture is of the last frame"},
      {{"--monkey", "x"}, "--monkey needs a count of 0 or more, not 'x'"},
      {{"--monkey", "1", "--script", "a"},
       "--monkey cannot be combined with --script, --autoplay or --screenshot"},
      {{"--screenshot", "s.png", "--frames", "3", "--autoplay", "1"},
       "--screenshot cannot be combined with --script or --autoplay"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseOptions(c.args).error, c.error) << c.args.front();
  }
}

}  // namespace
