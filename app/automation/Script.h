// automation::Script: a script read into commands. Each line holds one command and its
// arguments separated by spaces; an argument in double quotes may hold spaces, and a
// backslash before a quote or a backslash inside keeps it; '#' outside quotes starts a comment.
// Every command's name and argument count are checked here, so a typo fails before the game starts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

struct Command {
  int line = 0;
  std::string name;
  std::vector<std::string> args;
};

struct ParseError {
  int line = 0;
  std::string message;
};

struct Script {
  std::vector<Command> commands;
  std::optional<ParseError> error;  // the first bad line; commands stop before it
};

Script ParseScript(std::string_view text);

// One line split into words; nullopt (with `error` set) for an unclosed quote.
std::optional<std::vector<std::string>> SplitLine(std::string_view line, std::string& error);

}  // namespace automation
