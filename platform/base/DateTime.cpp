/*
 * Converts between civil dates and one count of milliseconds from the minimum date. DaysFromCivil
 * and CivilFromDays are inverses, and the calendar fields are worked out from the count on each
 * call. Time-of-day fields are remainders of it, so they expect a count that is not negative.
 * Parse checks every field of outside text before it calls FromCivil, which only asserts its date
 * ranges.
 */
#include "platform/base/DateTime.h"

#include <cassert>
#include <charconv>
#include <cstdio>

namespace platform {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;

// Days from 0001-01-01 to y-m-d in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int y, int m, int d) {
  const int64_t yy = y - 1;
  // Days in the full years before y: for 2024, 738395 + 505 - 20 + 5 = 738885.
  int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400;
  static constexpr int kCumulative[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  days += kCumulative[m - 1];
  // The table is for common years; the leap day shifts only March and later.
  if (m > 2 && DateTime::IsLeapYear(y)) days += 1;
  return days + (d - 1);
}

struct Civil {
  int year, month, day;
};

Civil CivilFromDays(int64_t n) {
  // Walk 400-, 100-, 4- and 1-year cycles from year 1.
  int64_t y400 = n / 146097;
  n %= 146097;
  int64_t y100 = n / 36524;
  // The last day of a 400-year cycle, n = 146096, divides to 4 and would land in a fifth century;
  // capped at 3 it stays December 31.
  if (y100 == 4) y100 = 3;
  n -= y100 * 36524;
  int64_t y4 = n / 1461;
  n %= 1461;
  int64_t y1 = n / 365;
  // The same for the leap day's extra day: n = 1460 is December 31 of the fourth year, not a fifth
  // year.
  if (y1 == 4) y1 = 3;
  n -= y1 * 365;
  const int year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  int month = 1;
  while (true) {
    const int dim = DateTime::DaysInMonth(year, month);
    // n is now a day of the year from 0: in 2024, 59 less January's 31 leaves 28, so February 29.
    if (n < dim) break;
    n -= dim;
    ++month;
  }
  return {year, month, static_cast<int>(n) + 1};
}

bool ReadFixed(std::string_view text, size_t pos, size_t width, int& out) {
  if (pos + width > text.size()) return false;
  // from_chars alone would accept "-1" or read "1x" as 1, so every character is checked first.
  for (size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  std::from_chars(text.data() + pos, text.data() + pos + width, out);
  return true;
}

}  // namespace

bool DateTime::IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table, so it must be 1 to 12.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second,
                             int millisecond) {
  assert(year >= 1 && year <= 9999 && month >= 1 && month <= 12);
  assert(day >= 1 && day <= DaysInMonth(year, month));
  // The product needs 64 bits: days since year 1 times 86,400,000 far exceeds an int.
  const int64_t ms = DaysFromCivil(year, month, day) * kMsPerDay +
                     ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + millisecond;
  return DateTime(ms);
}

int DateTime::Year() const {
  return CivilFromDays(DayNumber()).year;
}
int DateTime::Month() const {
  return CivilFromDays(DayNumber()).month;
}
int DateTime::Day() const {
  return CivilFromDays(DayNumber()).day;
}
int DateTime::Hour() const {
  return static_cast<int>((ms_ % kMsPerDay) / 3'600'000);
}
int DateTime::Minute() const {
  return static_cast<int>((ms_ % 3'600'000) / 60'000);
}
int DateTime::Second() const {
  return static_cast<int>((ms_ % 60'000) / 1000);
}
int DateTime::Millisecond() const {
  return static_cast<int>(ms_ % 1000);
}
// 0001-01-01 was a Monday.
int DateTime::DayOfWeek() const {
  // Day 0 gives 1, Monday; day 6 gives 0, Sunday.
  return static_cast<int>((DayNumber() + 1) % 7);
}
int DateTime::DayOfYear() const {
  const Civil c = CivilFromDays(DayNumber());
  // Counts from January 1 as day 1, so December 31 of a leap year is 366.
  return static_cast<int>(DayNumber() - DaysFromCivil(c.year, 1, 1)) + 1;
}
DateTime DateTime::Date() const {
  return DateTime(DayNumber() * kMsPerDay);
}

std::string DateTime::ToString() const {
  const Civil c = CivilFromDays(DayNumber());
  char buf[32];
  // Milliseconds are left out, so parsing the text back gives the time cut to the whole second.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, Hour(),
                Minute(), Second());
  return buf;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
  // yyyy-MM-dd HH:mm:ss, exactly 19 characters.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // Digits only, so none of the fields can be negative and the time fields need just an upper
  // bound.
  if (!ReadFixed(text, 0, 4, y) || !ReadFixed(text, 5, 2, mo) || !ReadFixed(text, 8, 2, d) ||
      !ReadFixed(text, 11, 2, h) || !ReadFixed(text, 14, 2, mi) || !ReadFixed(text, 17, 2, s)) {
    return std::nullopt;
  }
  // The month is tested before DaysInMonth uses it as an index. 24:00:00 and a leap second of 60
  // are refused.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 ||
      s > 59) {
    return std::nullopt;
  }
  return FromCivil(y, mo, d, h, mi, s);
}

}  // namespace platform
