/*
 * Answers local time from one optional fixed value: while it is set, Now returns it unchanged;
 * once it is reset, Now reads the system clock.
 */
#include "platform/base/Clock.h"

#include <chrono>
#include <ctime>
#include <optional>

namespace platform {
namespace {

std::optional<DateTime>& Fixed() {
  static std::optional<DateTime> fixed;
  return fixed;
}

DateTime SystemNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // Taken from the same reading as the seconds, since time_t carries no milliseconds.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec, static_cast<int>(ms));
}

}  // namespace

DateTime Clock::Now() {
  return Fixed() ? *Fixed() : SystemNow();
}
void Clock::Set(DateTime now) {
  Fixed() = now;
}
void Clock::Advance(TimeSpan by) {
  // Advancing an unset clock also fixes it, at the system time plus the step.
  Fixed() = Now() + by;
}
void Clock::UseSystem() {
  Fixed().reset();
}
bool Clock::IsSet() {
  return Fixed().has_value();
}

}  // namespace platform
