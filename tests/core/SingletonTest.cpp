#include "game/core/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> constructed{0};

class Manager : public Util::Singleton<Manager> {
 public:
  int initCalls = 0;
  bool initSawDerivedState = false;
  int value = 7;

 protected:
  void Init() override {
    ++initCalls;
    initSawDerivedState = value == 7;
  }

 private:
  friend class Util::Singleton<Manager>;
  Manager() { ++constructed; }
};

TEST(Singleton, CreatesOnceUnderRaceAndCallsDerivedInit) {
  Manager::Depose();
  constructed = 0;
  std::vector<std::thread> threads;
  std::vector<Manager*> seen(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&seen, i] { seen[i] = &Manager::Instance(); });
  }
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(constructed.load(), 1);
  for (Manager* m : seen)
    EXPECT_EQ(m, seen[0]);
  EXPECT_EQ(Manager::Instance().initCalls, 1);
  EXPECT_TRUE(Manager::Instance().initSawDerivedState);
}

TEST(Singleton, DeposeForgetsTheInstance) {
  Manager::Instance().value = 42;
  Manager::Depose();
  EXPECT_FALSE(Manager::HasInstance());
  EXPECT_EQ(Manager::Instance().value, 7);
}

}  // namespace
