/*
 * Checks that a LogCapture records entries with their level, and that a nested capture takes the
 * entries for as long as it lives.
 */
#include "platform/base/Log.h"

#include <gtest/gtest.h>

using platform::Log;
using platform::LogCapture;
using platform::LogLevel;

TEST(Log, CaptureRecordsLevelsAndChineseTextAndNests) {
  LogCapture outer;
  Log::Info("安卓回调:AdCompleteCallback");
  {
    LogCapture inner;
    Log::Warning("日期无法解析");
    EXPECT_TRUE(inner.Contains(LogLevel::Warning, "无法解析"));
    EXPECT_FALSE(inner.Contains("安卓回调"));
  }
  Log::Error("打开窗口失败");
  EXPECT_TRUE(outer.Contains("安卓回调:"));
  EXPECT_TRUE(outer.Contains(LogLevel::Error, "打开窗口失败"));
  EXPECT_FALSE(outer.Contains(LogLevel::Error, "安卓回调"));
  // The warning went to the inner capture alone, leaving the outer one the info and the error.
  EXPECT_EQ(outer.Count(LogLevel::Warning), 0);
  EXPECT_EQ(outer.Entries().size(), 2u);
}
