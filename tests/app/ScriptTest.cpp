/*
 * Checks how an automation script is read, from splitting one line into words to turning a whole
 * text into commands. Each command keeps its line number, counted from 1, and reading ends at the
 * first bad line with its number and a message.
 */
#include "app/automation/Script.h"

#include <gtest/gtest.h>

namespace {

using automation::ParseScript;
using automation::SplitLine;

TEST(Script, SplitsWordsQuotesAndComments) {
  std::string error;
  const auto words = SplitLine(R"(expect-text Main/txt "有0.3元 可提现！" # a note)", error);
  ASSERT_TRUE(words);
  EXPECT_EQ(*words, (std::vector<std::string>{"expect-text", "Main/txt", "有0.3元 可提现！"}));
  const auto escaped = SplitLine(R"(set-text k "a \"b\" \\ # c")", error);
  ASSERT_TRUE(escaped);
  EXPECT_EQ(escaped->back(), R"(a "b" \ # c)");
  // An empty pair of quotes still counts as a word.
  EXPECT_EQ(SplitLine("set-text k \"\"", error)->back(), "");
  EXPECT_FALSE(SplitLine("set-text k \"open", error));
  EXPECT_EQ(error, "unclosed quote");
}

TEST(Script, KeepsLineNumbersAndSkipsBlankAndCommentLines) {
  const auto script = ParseScript("# title\n\nclock 2026-01-05 09:00:00\r\n  start\nframes 3");
  ASSERT_FALSE(script.error);
  ASSERT_EQ(script.commands.size(), 3u);
  EXPECT_EQ(script.commands[0].line, 3);
  EXPECT_EQ(script.commands[0].args, (std::vector<std::string>{"2026-01-05", "09:00:00"}));
  EXPECT_EQ(script.commands[1].name, "start");
  EXPECT_EQ(script.commands[2].line, 5);
}

TEST(Script, StopsAtTheFirstBadLine) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"start\ntap\n", 2, "usage: tap WINDOW/CHILD[/CHILD...]"},
      {"start\nfly away\n", 2, "unknown command 'fly'"},
      {"host AdCompleteCallback a b\n", 1, "usage: host ANSWER [TEXT]"},
      {"frames 1\nexpect-log \"open\n", 2, "unclosed quote"},
      {"dump now\n", 1, "usage: dump"},
  };
  for (const Case& c : cases) {
    const auto script = ParseScript(c.text);
    ASSERT_TRUE(script.error) << c.text;
    EXPECT_EQ(script.error->line, c.line) << c.text;
    EXPECT_EQ(script.error->message, c.message) << c.text;
  }
  // Three words after expect-call are fine, while host above refuses a third.
  EXPECT_FALSE(ParseScript("expect-call umengOnEvent Levelstart 1\n").error);
}

}  // namespace
