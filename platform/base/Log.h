// platform::Log: the engine's debug log with its three levels. Lines go to standard error
// unless a LogCapture is alive, which records them (tests assert on the game's Chinese texts).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Normal, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);
  // Lines below this level are not echoed to standard error (they are still captured).
  static void SetEchoLevel(LogLevel level);
};

// Records every line written while it lives; captures nest, the innermost one records.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(LogLevel level) const;
  void Clear() { entries_.clear(); }
  // Also echo to standard error while capturing.
  void SetEcho(bool echo) { echo_ = echo; }

 private:
  friend class Log;
  std::vector<LogEntry> entries_;
  LogCapture* previous_;
  bool echo_ = false;
};

}  // namespace platform
