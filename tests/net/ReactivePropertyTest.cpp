/*
 * Checks how an observable value tells its subscribers about changes: an equal value is silent,
 * handlers run in the order they subscribed, and a handler may change both the subscriptions and
 * the value while it is being called.
 */
#include "platform/net/ReactiveProperty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using net::ReactiveProperty;

TEST(ReactiveProperty, EqualValueNotifiesNobodyAndChangesNotifyInOrder) {
  ReactiveProperty<std::string> url;
  std::vector<std::string> seen;
  url.Subscribe([&](const std::string& v) { seen.push_back("a:" + v); });
  url.Subscribe([&](const std::string& v) { seen.push_back("b:" + v); });

  EXPECT_FALSE(url.Value(""));  // equal to the start value
  EXPECT_TRUE(url.Value("http://x/1.png"));
  EXPECT_FALSE(url.Value("http://x/1.png"));
  EXPECT_TRUE(url.Value("http://x/2.png"));
  EXPECT_EQ(seen, (std::vector<std::string>{"a:http://x/1.png", "b:http://x/1.png",
                                            "a:http://x/2.png", "b:http://x/2.png"}));
  EXPECT_EQ(url.Value(), "http://x/2.png");
}

// Value(1) calls the first handler, which removes the second and sets 2. That nested call runs the
// first handler again before the outer one returns, giving 1, 2 and no negative entry.
TEST(ReactiveProperty, HandlersMayUnsubscribeAndSetAgainWhileNotified) {
  ReactiveProperty<int> coins(0);
  std::vector<int> seen;
  ReactiveProperty<int>::Token second = 0;
  coins.Subscribe([&](const int& v) {
    seen.push_back(v);
    // Runs again in the nested round with a token already removed, which must do no harm: one
    // subscriber is left at the end.
    coins.Unsubscribe(second);   // the later handler is not called in this round
    if (v == 1) coins.Value(2);  // nested change is its own notification
  });
  second = coins.Subscribe([&](const int& v) { seen.push_back(-v); });

  coins.Value(1);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(coins.Value(), 2);
  EXPECT_EQ(coins.SubscriberCount(), 1u);
}
