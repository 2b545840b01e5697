/*
 * Turns script text into commands in two steps: ParseScript cuts the text into numbered lines, and
 * SplitLine cuts each line into words. The first word is looked up in a fixed table that gives the
 * allowed argument count and the usage text to report when the count is off. What an argument
 * holds, such as a number or a window path, is not examined and passes on as text. Parsing stops
 * at the first bad line, with the commands before it kept in the result.
 */
#include "app/automation/Script.h"

#include <map>

namespace automation {

namespace {

// Both bounds are inclusive and leave out the command name: {1, 2} for "host" takes one or two
// arguments, {1, -1} for "expect-call" takes one or more.
struct Arity {
  int min;
  int max;  // -1: any number
  const char* usage;
};

// Built on the first call and shared afterwards. ParseScript rejects a name that has no row here,
// so a new command needs one.
const std::map<std::string, Arity, std::less<>>& Commands() {
  static const std::map<std::string, Arity, std::less<>> commands{
      {"clock", {2, 2, "clock YYYY-MM-DD HH:MM:SS"}},
      {"start", {0, 0, "start"}},
      {"restart", {0, 0, "restart"}},
      {"frames", {1, 1, "frames N"}},
      {"wait", {1, 1, "wait SECONDS"}},
      {"set-int", {2, 2, "set-int KEY N"}},
      {"set-float", {2, 2, "set-float KEY X"}},
      {"set-text", {2, 2, "set-text KEY \"TEXT\""}},
      {"tap", {1, 1, "tap WINDOW/CHILD[/CHILD...]"}},
      {"tap-if-open", {1, 1, "tap-if-open WINDOW/CHILD[/CHILD...]"}},
      {"tap-item", {2, 2, "tap-item WINDOW/LIST INDEX"}},
      {"tap-at", {2, 2, "tap-at X Y"}},
      {"tap-hole", {1, 1, "tap-hole N"}},
      {"press-hole", {1, 1, "press-hole N"}},
      {"drag-to-hole", {1, 1, "drag-to-hole N"}},
      {"release", {0, 0, "release"}},
      {"back", {0, 0, "back"}},
      {"pause", {0, 0, "pause"}},
      {"resume", {0, 0, "resume"}},
      {"host-mode", {1, 1, "host-mode editor|scripted"}},
      {"host", {1, 2, "host ANSWER [TEXT]"}},
      {"open", {1, 1, "open WINDOW"}},
      {"expect-open", {1, 1, "expect-open WINDOW"}},
      {"expect-closed", {1, 1, "expect-closed WINDOW"}},
      {"expect-visible", {1, 1, "expect-visible WINDOW/CHILD[/CHILD...]"}},
      {"expect-hidden", {1, 1, "expect-hidden WINDOW/CHILD[/CHILD...]"}},
      {"expect-text", {2, 2, "expect-text WINDOW/CHILD[/CHILD...] \"TEXT\""}},
      {"expect-pref", {2, 2, "expect-pref KEY VALUE"}},
      {"expect-call", {1, -1, "expect-call METHOD [ARG...]"}},
      {"expect-no-call", {1, -1, "expect-no-call METHOD [ARG...]"}},
      {"expect-log", {1, 1, "expect-log \"TEXT\""}},
      {"expect-no-error", {0, 0, "expect-no-error"}},
      {"expect-quit", {0, 0, "expect-quit"}},
      {"expect-audio", {2, 2, "expect-audio music|sound on|off"}},
      {"expect-hole", {2, 2, "expect-hole ROPE HOLE"}},
      {"expect-ropes", {1, 1, "expect-ropes N"}},
      {"dump", {0, 0, "dump"}},
  };
  return commands;
}

}  // namespace

// Quotes and '#' are special only where a word begins: a#b stays one word, and a"b c" gives the
// two words a"b and c". An empty pair of quotes gives an empty word, which counts as an argument.
std::optional<std::vector<std::string>> SplitLine(std::string_view line, std::string& error) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string word;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        // A backslash before any other character is kept as it is, so "a\n" holds three characters
        // and no line break.
        if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
          word += line[i++];
        } else {
          word += d;
        }
      }
      if (!closed) {
        error = "unclosed quote";
        return std::nullopt;
      }
      words.push_back(std::move(word));
    } else {
      std::size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
        ++end;
      words.emplace_back(line.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

Script ParseScript(std::string_view text) {
  Script script;
  int number = 0;
  std::size_t pos = 0;
  // Runs once more at pos == size, so an empty text or one ending in a newline yields a last blank
  // line, which is skipped. Setting pos to size + 1 ends the loop.
  while (pos <= text.size()) {
    const std::size_t eol = text.find('\n', pos);
    const std::string_view line =
        text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
    pos = eol == std::string_view::npos ? text.size() + 1 : eol + 1;
    // Counted before blank lines are skipped, so the number matches the line in the script.
    ++number;
    std::string error;
    auto words = SplitLine(line, error);
    if (!words) {
      script.error = ParseError{number, error};
      return script;
    }
    if (words->empty()) continue;
    Command command{number, words->front(), {words->begin() + 1, words->end()}};
    auto it = Commands().find(command.name);
    if (it == Commands().end()) {
      script.error = ParseError{number, "unknown command '" + command.name + "'"};
      return script;
    }
    const Arity& arity = it->second;
    const int n = static_cast<int>(command.args.size());
    if (n < arity.min || (arity.max >= 0 && n > arity.max)) {
      script.error = ParseError{number, std::string("usage: ") + arity.usage};
      return script;
    }
    script.commands.push_back(std::move(command));
  }
  return script;
}

}  // namespace automation
