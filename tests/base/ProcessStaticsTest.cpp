#include "platform/base/ProcessStatics.h"

#include <gtest/gtest.h>

#include <string>

using platform::ProcessStatics;
using Stage = ProcessStatics::Stage;

namespace {

// Statics of this test program, registered as game code registers its own.
bool flag = true;
int* seam = nullptr;
std::string order;

const platform::ResetOnStop resetFlag([] {
  flag = true;
  order += "value ";
});
const platform::ResetOnStop resetSeam([] { seam = nullptr; });
const platform::ResetOnStop resetService([] { order += "service "; }, Stage::Services);
const platform::ResetOnStop resetManager([] { order += "manager "; }, Stage::Managers);

}  // namespace

TEST(ProcessStatics, EveryRegisteredStaticGoesBackToItsStartValue) {
  int value = 3;
  flag = false;
  seam = &value;
  ProcessStatics::ResetAll();
  EXPECT_TRUE(flag);
  EXPECT_EQ(seam, nullptr);

  // Again after a second run: registrations last for the process.
  flag = false;
  ProcessStatics::ResetAll();
  EXPECT_TRUE(flag);
}

// Managers go first, since their teardown may still use values and services; services last,
// whatever order the statics were registered in.
TEST(ProcessStatics, StagesRunManagersThenValuesThenServices) {
  order.clear();
  ProcessStatics::ResetAll();
  EXPECT_EQ(order, "manager value service ");
}

// A manager's teardown that makes a new static registers it mid-pass; its stage has not run
// yet, so this stop resets it too.
TEST(ProcessStatics, AResetRegisteredDuringThePassRunsInIt) {
  static bool registered = false;
  static int late = 0;
  ProcessStatics::Add(Stage::Managers, [] {
    if (registered) return;
    registered = true;
    ProcessStatics::Add(Stage::Values, [] { late = 0; });
  });
  late = 9;
  ProcessStatics::ResetAll();
  EXPECT_EQ(late, 0);
}
