/*
 * Pins the text form and calendar arithmetic of DateTime, and the replaceable clock built on it.
 * Parsing and printing must be exact inverses for valid text, while anything off the fixed layout
 * or the calendar gives no value.
 */
#include "platform/base/DateTime.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"

using platform::Clock;
using platform::DateTime;
using platform::TimeSpan;

TEST(DateTime, TextRoundTripsIncludingTheMinimumDate) {
  for (const char* text : {"0001-01-01 00:00:00", "2024-02-29 23:59:59", "1999-12-31 00:00:01",
                           "2026-12-23 12:00:00", "9999-12-31 23:59:59"}) {
    const auto parsed = DateTime::Parse(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->ToString(), text);
  }
  EXPECT_EQ(DateTime::MinValue().ToString(), "0001-01-01 00:00:00");
  EXPECT_EQ(*DateTime::Parse("0001-01-01 00:00:00"), DateTime::MinValue());
}

TEST(DateTime, RejectsMalformedText) {
  // 2023 has no 29 February, and "-024" has the right length but a sign where a digit belongs.
  for (const char* text : {"", "garbage", "2023-02-29 00:00:00", "2024-13-01 00:00:00",
                           "2024-01-01 24:00:00", "2024-01-01T00:00:00", "2024-1-01 00:00:00",
                           "0000-01-01 00:00:00", "2024-01-01 00:00:00 ", "-024-01-01 00:00:00"}) {
    EXPECT_FALSE(DateTime::Parse(text)) << text;
  }
}

TEST(DateTime, FieldsDaysAndDifferences) {
  const DateTime d = DateTime::FromCivil(2026, 12, 23, 11, 50, 30);
  EXPECT_EQ(d.Year(), 2026);
  EXPECT_EQ(d.Month(), 12);
  EXPECT_EQ(d.Day(), 23);
  EXPECT_EQ(d.Hour(), 11);
  EXPECT_EQ(d.Minute(), 50);
  EXPECT_EQ(d.Second(), 30);
  EXPECT_EQ(d.DayOfWeek(), 3);  // a Wednesday
  EXPECT_EQ(d.Date().ToString(), "2026-12-23 00:00:00");
  // 23 December plus 9 days crosses the year end; the time of day is kept.
  EXPECT_EQ(d.AddDays(9).ToString(), "2027-01-01 11:50:30");
  // 2024 is a leap year, so 29 February lies in between.
  EXPECT_EQ(DateTime::FromCivil(2024, 3, 1) - DateTime::FromCivil(2024, 2, 28),
            TimeSpan::FromDays(2));
  // Differences with the minimum date do not overflow.
  EXPECT_GT((d - DateTime::MinValue()).TotalDays(), 739000.0);
  // The span is not a whole number of days, so Days() must cut toward zero; rounding down would
  // make the negative one a day larger.
  EXPECT_EQ((DateTime::MinValue() - d).Days(), -(d - DateTime::MinValue()).Days());
}

TEST(Clock, SetClockStandsStillUntilMoved) {
  const DateTime t = DateTime::FromCivil(2026, 1, 2, 3, 4, 5);
  // The set time is shared by the whole process, so the test has to end with UseSystem.
  Clock::Set(t);
  EXPECT_EQ(Clock::Now(), t);
  Clock::Advance(TimeSpan::FromSeconds(90));
  EXPECT_EQ(Clock::Now().ToString(), "2026-01-02 03:05:35");
  Clock::UseSystem();
  EXPECT_FALSE(Clock::IsSet());
  EXPECT_GT(Clock::Now().Year(), 2000);
}
