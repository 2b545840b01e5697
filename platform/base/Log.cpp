/*
 * Sends log lines to the innermost live LogCapture, to standard error, or to both. Info, Warning
 * and Error all go through Write, which reads two process-wide settings: the current capture and
 * the echo level. Captures form a stack through previous_, so they must end in the reverse order
 * of their creation.
 */
#include "platform/base/Log.h"

#include <cstdio>

namespace platform {
namespace {

LogCapture*& Current() {
  static LogCapture* current = nullptr;
  return current;
}

LogLevel& EchoLevel() {
  static LogLevel level = LogLevel::Normal;
  return level;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return "[warning] ";
    case LogLevel::Error:
      return "[error] ";
    case LogLevel::Normal:
      break;
  }
  return "";
}

}  // namespace

void Log::Info(std::string_view text) {
  Write(LogLevel::Normal, text);
}
void Log::Warning(std::string_view text) {
  Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
  Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
  LogCapture* capture = Current();
  if (capture != nullptr) {
    // Recording comes before the level test, so a capture also holds lines too low to echo.
    capture->entries_.push_back({level, std::string(text)});
    if (!capture->echo_) return;
  }
  if (level < EchoLevel()) return;
  // The length is passed because a string_view need not end in a null.
  std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

void Log::SetEchoLevel(LogLevel level) {
  EchoLevel() = level;
}

LogCapture::LogCapture() : previous_(Current()) {
  Current() = this;
}
LogCapture::~LogCapture() {
  Current() = previous_;
}

bool LogCapture::Contains(std::string_view fragment) const {
  for (const auto& e : entries_) {
    if (e.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  for (const auto& e : entries_) {
    if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (const auto& e : entries_)
    n += e.level == level ? 1 : 0;
  return n;
}

}  // namespace platform
