/*
 * Exercises core::Event and the one-shot callback slot. Handlers write to a shared log, so one
 * comparison shows who was called, in which order and with what value. The harder cases change the
 * subscriptions, destroy the event or throw while a raise is still running.
 */
#include "game/core/Event.h"

#include <gtest/gtest.h>

#include "game/core/Callbacks.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A subscriber with several methods of one signature, so that removal has to match owner and
// method together. It owns neither the log nor the event; event is needed only by RemoveSelf.
struct Screen {
  std::vector<std::string>* log;
  std::string name;
  core::Event<int>* event = nullptr;
  void OnValue(int v) { log->push_back(name + std::to_string(v)); }
  void OnOther(int v) { log->push_back(name + "o" + std::to_string(v)); }
  void RemoveSelf(int) {
    log->push_back(name + "x");
    event->Remove(this, &Screen::RemoveSelf);
  }
};

TEST(Event, RaisesInOrderAndRemovesByOwnerAndMethod) {
  std::vector<std::string> log;
  core::Event<int> e;
  Screen a{&log, "a"}, b{&log, "b"};
  e.Invoke(1);  // nobody subscribed: nothing happens
  e.Add(&a, &Screen::OnValue);
  e.Add(&b, &Screen::OnValue);
  e.Add(&a, &Screen::OnOther);
  e.Invoke(1);
  e.Remove(&a, &Screen::OnValue);
  // The owner b is subscribed, but with another method, so the pair does not match and b2 still
  // appears.
  e.Remove(&b, &Screen::OnOther);  // not subscribed: no effect
  e.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "ao1", "b2", "ao2"}));
}

TEST(Event, DuplicateSubscriptionCountsTwiceAndRemoveTakesOne) {
  std::vector<std::string> log;
  core::Event<int> e;
  Screen a{&log, "a"};
  e.Add(&a, &Screen::OnValue);
  e.Add(&a, &Screen::OnValue);
  e.Invoke(1);
  e.Remove(&a, &Screen::OnValue);
  e.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a1", "a2"}));
}

TEST(Event, HandlersMayChangeSubscriptionsWhileRaising) {
  std::vector<std::string> log;
  core::Event<int> e;
  Screen self{&log, "s", &e}, late{&log, "l"}, victim{&log, "v"};
  e.Add(&self, &Screen::RemoveSelf);
  e.Add([&](int) {
    e.Add(&late, &Screen::OnValue);  // joins from the next raise on
    e.Remove(&victim, &Screen::OnValue);
  });
  e.Add(&victim, &Screen::OnValue);  // removed before its turn: not called
  e.Invoke(1);
  e.Invoke(2);
  // In the second raise the lambda adds late once more, but that entry would wait for a third
  // raise, so l2 appears once.
  EXPECT_EQ(log, (std::vector<std::string>{"sx", "l2"}));
}

TEST(Event, TokensAndOwnersRemoveFreeAndMemberHandlers) {
  std::vector<std::string> log;
  core::Event<int> e;
  Screen a{&log, "a"};
  // A lambda has no owner to name, so the token is what removes it.
  const auto token = e.Add([&](int v) { log.push_back("f" + std::to_string(v)); });
  e.Add(&a, &Screen::OnValue);
  e.Add(&a, &Screen::OnOther);
  e.Remove(token);
  e.RemoveOwner(&a);
  e.Invoke(3);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(e.Empty());
}

TEST(Callbacks, TakeAndCallEmptiesTheSlotBeforeTheCall) {
  core::Callback2 slot;
  std::string got;
  // The slot is assigned while its own old content runs. That works only because TakeAndCall has
  // already moved the callback out; clearing the slot afterwards would lose the new one.
  slot = [&](const std::string& s) {
    got = s;
    slot = [&](const std::string& t) { got += t; };  // the call stores a new one
  };
  core::TakeAndCall(slot, std::string("1"));
  ASSERT_TRUE(slot);
  core::TakeAndCall(slot, std::string("2"));
  EXPECT_EQ(got, "12");
  EXPECT_FALSE(slot);
  core::TakeAndCall(slot, std::string("3"));  // empty slot: nothing
  EXPECT_EQ(got, "12");
}

}  // namespace

namespace {

TEST(Event, AHandlerMayDestroyTheEventOrThrowWithoutBreakingIt) {
  auto owned = std::make_unique<core::Event<>>();
  int later = 0;
  // The raise must notice that its event is gone and stop, without calling the next handler.
  owned->Add([&] { owned.reset(); });  // a button destroyed by its own click
  owned->Add([&] { ++later; });
  owned->Invoke();
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(later, 0);

  core::Event<int> e;
  int calls = 0;
  const auto token = e.Add([&](int) { ++calls; });
  e.Add([](int) { throw std::runtime_error("handler failed"); });
  EXPECT_THROW(e.Invoke(1), std::runtime_error);
  e.Remove(token);  // the aborted raise must not leave the list locked
  EXPECT_THROW(e.Invoke(2), std::runtime_error);
  // The second raise did not reach the counter, so the removal took effect at once and only the
  // throwing handler is left.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(e.Count(), 1u);
}

}  // namespace
