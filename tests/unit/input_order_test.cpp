#include "framework/input_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrane {
namespace {

using namespace std::chrono_literals;
using Order = InputOrder<std::string>;
using Events = std::vector<std::string>;

const Order::Clock::time_point t0{};

// Offers an event the way the host does: hands it on (into `out`) or holds it.
void offer(Order& order, Events& out, const std::string& name, InputKind kind,
           Order::Clock::time_point at = t0) {
    if (order.admits(kind, at))
        out.push_back(name);
    else
        order.hold(name, kind);
}

constexpr auto key = InputKind::key_press;
constexpr auto button = InputKind::button;
constexpr auto other = InputKind::other;

TEST(InputOrder, HoldsNothingWhileNothingOfTheOtherKindIsPending) {
    Order order;
    Events out;
    // Keys after keys and buttons after buttons keep their order on WebKit's own queues.
    offer(order, out, "key 1", key);
    offer(order, out, "key 2", key);
    offer(order, out, "wheel", other);  // motion and wheel never wait
    EXPECT_EQ(order.acknowledge(key, t0), Events{});
    EXPECT_EQ(order.acknowledge(key, t0), Events{});
    offer(order, out, "press", button);
    offer(order, out, "motion", other);
    offer(order, out, "release", button);
    EXPECT_EQ(out, (Events{"key 1", "key 2", "wheel", "press", "motion", "release"}));
    EXPECT_FALSE(order.holding());
    EXPECT_FALSE(order.deadline());
}

TEST(InputOrder, AClickWaitsForTheKeysTypedBeforeItAndEverythingAfterItWaitsBehindIt) {
    Order order;
    Events out;
    offer(order, out, "key 1", key);
    offer(order, out, "key 2", key);
    offer(order, out, "press", button);
    offer(order, out, "motion", other);
    offer(order, out, "release", button);
    offer(order, out, "key 3", key);
    EXPECT_EQ(out, (Events{"key 1", "key 2"}));

    EXPECT_TRUE(order.acknowledge(key, t0).empty());  // key 2 is still on its way
    // Both keys taken: the click goes; key 3 waits until the page has taken it.
    EXPECT_EQ(order.acknowledge(key, t0), (Events{"press", "motion", "release"}));
    EXPECT_EQ(order.pending(button), 2u);
    EXPECT_TRUE(order.acknowledge(button, t0).empty());
    EXPECT_EQ(order.acknowledge(button, t0), (Events{"key 3"}));
    EXPECT_FALSE(order.holding());
    EXPECT_EQ(order.pending(key), 1u);
}

TEST(InputOrder, KeysTypedAfterAClickWaitUntilThePageHasTakenIt) {
    Order order;
    Events out;
    offer(order, out, "press", button);
    offer(order, out, "release", button);
    offer(order, out, "key", key);
    offer(order, out, "release of the key", other);
    EXPECT_EQ(out, (Events{"press", "release"}));
    EXPECT_TRUE(order.acknowledge(button, t0).empty());
    EXPECT_EQ(order.acknowledge(button, t0), (Events{"key", "release of the key"}));
}

TEST(InputOrder, AnEventThePageNeverReportsHoldsTheOtherKindForTheCapAtMost) {
    Order order(1000ms);
    Events out;
    offer(order, out, "key", key, t0);
    offer(order, out, "press", button, t0 + 200ms);
    ASSERT_TRUE(order.deadline());
    EXPECT_EQ(*order.deadline(), t0 + 1000ms);
    EXPECT_TRUE(order.expire(t0 + 999ms).empty());
    EXPECT_EQ(order.expire(t0 + 1000ms), (Events{"press"}));
    EXPECT_EQ(order.pending(key), 0u);
    EXPECT_EQ(order.pending(button), 1u);  // counted from its release at 1000 ms
}

TEST(InputOrder, EventsReleasedFromTheQueueAreCountedFromTheirRelease) {
    Order order(1000ms);
    Events out;
    offer(order, out, "key 1", key, t0);
    offer(order, out, "press", button, t0);
    offer(order, out, "key 2", key, t0);
    EXPECT_EQ(order.acknowledge(key, t0 + 500ms), (Events{"press"}));
    EXPECT_EQ(*order.deadline(), t0 + 1500ms);  // the press went out at 500 ms, not at 0
    EXPECT_TRUE(order.expire(t0 + 1499ms).empty());
    EXPECT_EQ(order.expire(t0 + 1500ms), (Events{"key 2"}));
}

TEST(InputOrder, ReportsOfEventsItDidNotHandOnPayForNothing) {
    Order order;
    Events out;
    EXPECT_TRUE(order.acknowledge(key, t0).empty());
    EXPECT_TRUE(order.acknowledge(button, t0).empty());
    offer(order, out, "key", key);
    offer(order, out, "press", button);
    EXPECT_TRUE(order.holding());  // the earlier reports were not saved up for this key
    EXPECT_TRUE(order.acknowledge(button, t0).empty());  // nor is a report of the other kind
    EXPECT_TRUE(order.holding());
}

TEST(InputOrder, FlushHandsBackEverythingInOrderAndForgetsWhatIsPending) {
    Order order;
    Events out;
    offer(order, out, "key", key);
    offer(order, out, "press", button);
    offer(order, out, "key 2", key);
    offer(order, out, "release", button);
    EXPECT_EQ(order.flush(), (Events{"press", "key 2", "release"}));
    EXPECT_EQ(order.pending(key), 0u);
    offer(order, out, "click", button);
    EXPECT_EQ(out.back(), "click");
}

}  // namespace
}  // namespace kestrane
