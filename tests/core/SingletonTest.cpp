/*
 * Checks the life cycle of Util::Singleton: creation on first use, even when threads race for it,
 * a single call of the derived Init, and disposal one by one or all together. The instances belong
 * to the process and outlive a test, so the tests dispose of leftovers before they count anything.
 */
#include "game/core/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<int> constructed{0};

class Manager : public Util::Singleton<Manager> {
 public:
  int initCalls = 0;
  // True only if the member initialisers had run before Init, that is, if Init is called on a
  // finished object and not from the base constructor.
  bool initSawDerivedState = false;
  int value = 7;

 protected:
  void Init() override {
    ++initCalls;
    initSawDerivedState = value == 7;
  }

 private:
  // The constructor is private, so the base needs friendship to create the instance.
  friend class Util::Singleton<Manager>;
  Manager() { ++constructed; }
};

TEST(Singleton, CreatesOnceUnderRaceAndCallsDerivedInit) {
  // Another test may have left an instance, which would hide the construction counted here.
  Manager::Depose();
  constructed = 0;
  std::vector<std::thread> threads;
  std::vector<Manager*> seen(8);
  for (int i = 0; i < 8; ++i) {
    // Each thread writes only its own element and the vector keeps its size, so no lock is needed;
    // the joins come before the reads.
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
  // The start value shows that this is a new object and not the old one with 42.
  EXPECT_EQ(Manager::Instance().value, 7);
}

// Two managers, the later one reaching the earlier one as it goes: DeposeAll forgets both,
// newest first, and forgets an instance a destructor made again.
std::vector<std::string> gone;

class Ledger : public Util::Singleton<Ledger> {
 public:
  ~Ledger() override { gone.push_back("Ledger"); }

 private:
  friend class Util::Singleton<Ledger>;
  Ledger() = default;
};

class Clerk : public Util::Singleton<Clerk> {
 public:
  ~Clerk() override {
    gone.push_back("Clerk");
    if (recreateLedger) Ledger::Instance();
  }
  static inline bool recreateLedger = false;

 private:
  friend class Util::Singleton<Clerk>;
  Clerk() = default;
};

TEST(Singleton, DeposeAllForgetsEveryInstanceNewestFirst) {
  Util::DeposeAll();
  // Cleared after the disposal, since destructors of leftovers may have written to it.
  gone.clear();
  Ledger::Instance();
  Clerk::Instance();
  Util::DeposeAll();
  EXPECT_EQ(gone, (std::vector<std::string>{"Clerk", "Ledger"}));
  EXPECT_FALSE(Ledger::HasInstance());
  EXPECT_FALSE(Clerk::HasInstance());

  // The ledger goes first here, and the clerk's destructor asks for it again.
  gone.clear();
  Clerk::Instance();
  Ledger::Instance();
  Clerk::recreateLedger = true;
  Util::DeposeAll();
  // Left on, it would make any later Clerk bring a Ledger back as it goes.
  Clerk::recreateLedger = false;
  // The second Ledger is the one the Clerk's destructor made; the same DeposeAll call removes it.
  EXPECT_EQ(gone, (std::vector<std::string>{"Ledger", "Clerk", "Ledger"}));
  EXPECT_FALSE(Ledger::HasInstance());
  EXPECT_FALSE(Clerk::HasInstance());
}

}  // namespace
