/*
 * Checks that Guarded turns an exception escaping from its work into a false result, an error in
 * the log and a raised count. The description is a callback, so its text is built only on failure.
 */
#include "platform/base/Guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/base/Log.h"

using namespace platform;

TEST(Guard, AnEscapedExceptionIsLoggedCountedAndReportedAsAFailure) {
  LogCapture log;
  // The count belongs to the process and other tests may have raised it, so only differences are
  // compared.
  const long before = EscapedSoFar().count;
  int described = 0;
  const auto describe = [&] {
    ++described;
    return std::string("phase Update: Board");
  };

  EXPECT_TRUE(Guarded([] {}, describe));
  EXPECT_EQ(described, 0);  // the happy path builds no text
  EXPECT_EQ(EscapedSoFar().count, before);

  EXPECT_FALSE(Guarded([] { throw std::runtime_error("rope missing"); }, describe));
  EXPECT_EQ(EscapedSoFar().count, before + 1);
  EXPECT_EQ(EscapedSoFar().last, "phase Update: Board: rope missing");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "phase Update: Board: rope missing"));

  // An int carries no what(), hence the fixed wording.
  EXPECT_FALSE(Guarded([] { throw 42; }, describe));
  EXPECT_EQ(EscapedSoFar().count, before + 2);
  EXPECT_EQ(EscapedSoFar().last, "phase Update: Board: unknown exception");
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}
