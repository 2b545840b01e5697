// platform::DateTime: a civil local date-time counted in milliseconds from the minimum date
// 0001-01-01 00:00:00, so the minimum date and differences with it never overflow.
// Differences are wall-clock (no daylight-saving adjustment). The text form is
// "yyyy-MM-dd HH:mm:ss".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class TimeSpan {
 public:
  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(int64_t ms) : ms_(ms) {}
  static constexpr TimeSpan FromSeconds(double s) {
    return TimeSpan(static_cast<int64_t>(s * 1000.0));
  }
  static constexpr TimeSpan FromDays(int days) { return TimeSpan(int64_t{days} * 86'400'000); }

  constexpr int64_t Milliseconds() const { return ms_; }
  constexpr double TotalSeconds() const { return static_cast<double>(ms_) / 1000.0; }
  constexpr double TotalMinutes() const { return TotalSeconds() / 60.0; }
  constexpr double TotalHours() const { return TotalSeconds() / 3600.0; }
  constexpr double TotalDays() const { return TotalSeconds() / 86400.0; }
  // Whole days, truncated towards zero.
  constexpr int Days() const { return static_cast<int>(ms_ / 86'400'000); }

  constexpr auto operator<=>(const TimeSpan&) const = default;

 private:
  int64_t ms_ = 0;
};

class DateTime {
 public:
  constexpr DateTime() = default;  // the minimum date

  // Out-of-range fields are a programmer's mistake; use Parse for outside text.
  static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0, int millisecond = 0);
  static constexpr DateTime MinValue() { return DateTime(); }
  static constexpr DateTime FromMilliseconds(int64_t ms) { return DateTime(ms); }

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  int DayOfWeek() const;  // 0 = Sunday
  int DayOfYear() const;
  DateTime Date() const;  // midnight of the same day

  DateTime AddMilliseconds(int64_t ms) const { return DateTime(ms_ + ms); }
  DateTime AddSeconds(double s) const { return AddMilliseconds(static_cast<int64_t>(s * 1000.0)); }
  DateTime AddMinutes(double m) const { return AddSeconds(m * 60.0); }
  DateTime AddHours(double h) const { return AddSeconds(h * 3600.0); }
  DateTime AddDays(double d) const { return AddSeconds(d * 86400.0); }

  constexpr int64_t Milliseconds() const { return ms_; }

  // "yyyy-MM-dd HH:mm:ss"
  std::string ToString() const;
  // Strict parse of the text form; nullopt when the text is not a valid date-time.
  static std::optional<DateTime> Parse(std::string_view text);

  friend constexpr TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.ms_ - b.ms_); }
  friend DateTime operator+(DateTime a, TimeSpan b) { return DateTime(a.ms_ + b.Milliseconds()); }
  friend DateTime operator-(DateTime a, TimeSpan b) { return DateTime(a.ms_ - b.Milliseconds()); }
  constexpr auto operator<=>(const DateTime&) const = default;

  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);

 private:
  constexpr explicit DateTime(int64_t ms) : ms_(ms) {}
  int64_t DayNumber() const { return ms_ / 86'400'000; }
  int64_t ms_ = 0;
};

}  // namespace platform
