#include "framework/input_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace kestrane {
namespace {

using namespace std::chrono_literals;
using Order = InputOrder<std::string>;
using Events = std::vector<std::string>;

const Order::Clock::time_point t0{};

constexpr auto key = InputKind::key_press;
constexpr auto button = InputKind::button;
constexpr auto superseded = InputKind::superseded_press;
constexpr auto other = InputKind::other;

const InputMark key_mark{key, 0, true};
InputMark down(int which = 0) {
    return {button, which, true};
}
InputMark up(int which = 0) {
    return {button, which, false};
}

// The window and the web view of a test: what is handed on lands in `out`; an event offered with a
// mark reaches the page with it unless its name is in `lost` (a native menu, a dialog or a
// popover took it). A superseded press has no mark: WebKit passes it over.
struct Window {
    Order order{1000ms};
    Events out;
    std::vector<std::string> lost;
    std::vector<std::pair<std::string, InputMark>> marks;  // the mark each event would carry

    std::optional<InputMark> deliver(const std::string& name) {
        out.push_back(name);
        if (std::find(lost.begin(), lost.end(), name) != lost.end())
            return std::nullopt;
        for (const auto& [event, mark] : marks)
            if (event == name)
                return mark;
        return std::nullopt;
    }
    auto deliverer() {
        return [this](std::string name, InputKind) { return deliver(name); };
    }

    // An event comes, as the host offers it.
    void offer(const std::string& name, InputKind kind, std::optional<InputMark> mark,
               Order::Clock::time_point at = t0) {
        if (mark)
            marks.emplace_back(name, *mark);
        switch (order.admit(kind)) {
            case Admission::pass:
                if (auto reached = deliver(name))
                    order.handed_on(*reached, at);
                break;
            case Admission::hold:
                order.hold(name, kind);
                break;
            case Admission::drop:
                break;
        }
    }
    void key_press(const std::string& name, Order::Clock::time_point at = t0) {
        offer(name, key, key_mark, at);
    }
    void press(const std::string& name, int which = 0, Order::Clock::time_point at = t0) {
        offer(name, button, down(which), at);
    }
    void release(const std::string& name, int which = 0, Order::Clock::time_point at = t0) {
        offer(name, button, up(which), at);
    }
    void report(InputMark mark, double stamp, Order::Clock::time_point at = t0) {
        order.acknowledge(mark, stamp, at, deliverer());
    }
    // Time passes until `at`, the cap's timer firing at each deadline on the way, as the host's.
    void wait_until(Order::Clock::time_point at) {
        while (const auto deadline = order.deadline()) {
            if (*deadline > at)
                break;
            order.expire(*deadline, deliverer());
        }
    }
    // Nothing is held or pending: a key and a click now would both go at once.
    bool idle() const {
        return !order.holding() && order.admit(key) == Admission::pass &&
               order.admit(button) == Admission::pass;
    }
};

TEST(InputOrder, HoldsNothingWhileNothingOfTheOtherKindIsPending) {
    Window w;
    // Keys after keys and buttons after buttons keep their order on WebKit's own queues.
    w.key_press("key 1");
    w.key_press("key 2");
    w.offer("wheel", other, std::nullopt);  // motion and wheel never wait
    w.report(key_mark, 1);
    w.report(key_mark, 2);
    w.press("press");
    w.offer("motion", other, std::nullopt);
    w.release("release");
    EXPECT_EQ(w.out, (Events{"key 1", "key 2", "wheel", "press", "motion", "release"}));
    EXPECT_FALSE(w.order.holding());
    EXPECT_FALSE(w.order.deadline());
}

TEST(InputOrder, AClickWaitsForTheKeysTypedBeforeItAndEverythingAfterItWaitsBehindIt) {
    Window w;
    w.key_press("key 1");
    w.key_press("key 2");
    w.press("press");
    w.offer("motion", other, std::nullopt);
    w.release("release");
    w.key_press("key 3");
    EXPECT_EQ(w.out, (Events{"key 1", "key 2"}));

    w.report(key_mark, 1);  // key 2 is still on its way
    EXPECT_EQ(w.out.size(), 2u);
    // Both keys taken: the click goes; key 3 waits until the page has taken it.
    w.report(key_mark, 2);
    EXPECT_EQ(w.out, (Events{"key 1", "key 2", "press", "motion", "release"}));
    EXPECT_EQ(w.order.pending(button), 2u);
    w.report(down(), 3);
    EXPECT_EQ(w.out.size(), 5u);
    w.report(up(), 4);
    EXPECT_EQ(w.out.back(), "key 3");
    EXPECT_FALSE(w.order.holding());
    EXPECT_EQ(w.order.pending(key), 1u);
}

TEST(InputOrder, KeysTypedAfterAClickWaitUntilThePageHasTakenIt) {
    Window w;
    w.press("press");
    w.release("release");
    w.key_press("key");
    w.offer("release of the key", other, std::nullopt);
    EXPECT_EQ(w.out, (Events{"press", "release"}));
    w.report(down(), 1);
    EXPECT_EQ(w.out.size(), 2u);
    w.report(up(), 2);
    EXPECT_EQ(w.out, (Events{"press", "release", "key", "release of the key"}));
}

// A report that never comes: the next report of that kind takes the event with it, as each kind
// reaches the page in order; without one, the cap.
TEST(InputOrder, AnEventNeverReportedIsTakenWithTheNextReportOrAtTheCap) {
    Window w;
    w.press("press 1");
    w.release("release 1");  // the page never says it took this one
    w.press("press 2");
    w.key_press("key");
    w.report(down(), 1);
    w.report(down(), 2);  // press 2: release 1 cannot come after it any more
    EXPECT_EQ(w.order.pending(button), 0u);
    EXPECT_EQ(w.out.back(), "key");
    w.report(key_mark, 3);
    EXPECT_TRUE(w.idle());

    Window capped;
    capped.key_press("key", t0);
    capped.press("press", 0, t0 + 200ms);
    ASSERT_TRUE(capped.order.deadline());
    EXPECT_EQ(*capped.order.deadline(), t0 + 1000ms);
    capped.order.expire(t0 + 999ms, capped.deliverer());
    EXPECT_EQ(capped.out, Events{"key"});
    capped.order.expire(t0 + 1000ms, capped.deliverer());
    EXPECT_EQ(capped.out, (Events{"key", "press"}));
    EXPECT_EQ(capped.order.pending(button), 1u);  // counted from its release at 1000 ms
    EXPECT_FALSE(capped.order.deadline());
}

// A button's change is reported as a pointer event and as a mouse event with one time stamp: the
// second report is the same change and takes nothing more, while keys typed together (a shift
// and its letter) may share a stamp and are each reported once.
TEST(InputOrder, TheSecondReportOfOneButtonChangeTakesNothingMore) {
    Window w;
    w.press("press 1");
    w.release("release 1");
    w.press("press 2");  // a fast second click, already on its way
    w.report(down(), 10);
    w.report(down(), 10);  // the same press again: press 2 is still pending
    EXPECT_EQ(w.order.pending(button), 2u);
    w.report(up(), 11);
    w.report(up(), 11);
    w.report(down(), 12);
    EXPECT_EQ(w.order.pending(button), 0u);

    w.key_press("shift");
    w.key_press("Q");
    w.report(key_mark, 20);
    w.report(key_mark, 20);
    EXPECT_TRUE(w.idle());
}

TEST(InputOrder, StrayReportsPayForNothing) {
    Window w;
    w.report(key_mark, 1);
    w.report(down(2), 2);
    w.key_press("key");
    w.press("press");
    EXPECT_TRUE(w.order.holding());  // the earlier reports were not saved up for this key
    w.report(up(0), 3);              // a release that matches nothing pending
    EXPECT_TRUE(w.order.holding());
    w.report(key_mark, 4);
    EXPECT_EQ(w.out, (Events{"key", "press"}));
}

// A right-click: the press reaches the page; its release is taken by the context menu (or passed
// over by WebKit) and never reaches the page, so it is not waited for.
TEST(InputOrder, APressWhoseReleaseANativeMenuTakesLeavesNothingPending) {
    Window w;
    w.lost = {"right release", "key in the menu"};
    w.press("right press", 2);
    w.report(down(2), 1);
    w.release("right release", 2);
    w.key_press("key in the menu");  // Escape to the menu
    EXPECT_TRUE(w.idle());
    w.press("click", 0);
    w.release("release", 0);
    w.key_press("key");  // waits for the click alone
    w.report(down(0), 2);
    w.report(up(0), 3);
    EXPECT_EQ(w.out.back(), "key");
    w.report(key_mark, 4);
    EXPECT_TRUE(w.idle());
}

// GDK sends a double click as press, release, press, double press, release; WebKit passes the
// second plain press over and counts clicks on the double press. Held and handed on later, the
// plain press must not reach WebKit, which would count it as a third click.
TEST(InputOrder, AHeldDoubleClickKeepsItsClickCount) {
    Window w;
    w.key_press("key");  // not yet taken: the double click waits behind it
    w.press("press 1");
    w.release("release 1");
    w.offer("press 2", superseded, std::nullopt);
    w.press("double press");
    w.release("release 2");
    w.report(key_mark, 1);
    EXPECT_EQ(w.out, (Events{"key", "press 1", "release 1", "double press", "release 2"}));

    // Clicks as WebKit counts them: within the double-click time every press it is handed, plain
    // or double, adds one.
    const int clicks =
        static_cast<int>(std::count_if(w.out.begin(), w.out.end(), [](const auto& e) {
            return e == "press 1" || e == "press 2" || e == "double press";
        }));
    EXPECT_EQ(clicks, 2);

    w.report(down(), 2);
    w.report(up(), 3);
    w.report(down(), 4);
    w.report(up(), 5);
    EXPECT_TRUE(w.idle());

    // Not held, the plain press goes on (WebKit sees the double press behind it) unnoted.
    Window free;
    free.press("press 1");
    free.release("release 1");
    free.offer("press 2", superseded, std::nullopt);
    free.press("double press");
    free.release("release 2");
    EXPECT_EQ(free.out.size(), 5u);
    EXPECT_EQ(free.order.pending(button), 4u);
}

// Twelve Tabs typed 8 ms apart, then a click: a page that takes a key every 180 ms is slow, not
// silent, and the click must not overtake the keys it has still to take, however long they take
// together. The cap counts from the page's last report: once it goes quiet, what it never
// reports holds nothing up for longer than the cap.
TEST(InputOrder, TheCapCountsFromThePagesLastReportNotFromHandingOn) {
    Window w;
    constexpr int keys = 12;
    for (int i = 0; i < keys; ++i) w.key_press("key " + std::to_string(i + 1), t0 + i * 8ms);
    w.press("press", 0, t0 + 100ms);
    w.release("release", 0, t0 + 110ms);
    w.key_press("key after", t0 + 120ms);
    for (int i = 0; i < keys; ++i) {
        const auto at = t0 + (i + 1) * 180ms;
        w.wait_until(at - 1ms);
        EXPECT_EQ(w.out.size(), static_cast<std::size_t>(keys))
            << "handed on while key " << i + 1 << " was on its way, at "
            << std::chrono::duration_cast<std::chrono::milliseconds>(at - t0).count() << " ms";
        w.report(key_mark, i + 1, at);
    }
    EXPECT_EQ(std::vector(w.out.begin() + keys, w.out.end()), (Events{"press", "release"}));

    // The page says nothing of the click: the key behind it goes the cap after the last report.
    const auto last = t0 + keys * 180ms;
    ASSERT_TRUE(w.order.deadline());
    EXPECT_EQ(*w.order.deadline(), last + 1000ms);
    w.wait_until(last + 999ms);
    EXPECT_EQ(w.out.back(), "release");
    w.wait_until(last + 1000ms);
    EXPECT_EQ(w.out.back(), "key after");

    // The last key is never reported: the click waits the cap from the report before it, not
    // from when that key was handed on.
    Window quiet;
    quiet.key_press("key 1", t0);
    quiet.key_press("key 2", t0 + 8ms);
    quiet.press("press", 0, t0 + 20ms);
    quiet.report(key_mark, 1, t0 + 900ms);
    quiet.wait_until(t0 + 1899ms);
    EXPECT_EQ(quiet.out, (Events{"key 1", "key 2"}));
    quiet.wait_until(t0 + 1900ms);
    EXPECT_EQ(quiet.out.back(), "press");
}

TEST(InputOrder, EventsReleasedFromTheQueueArePendingFromTheirRelease) {
    Window w;
    w.key_press("key 1", t0);
    w.press("press", 0, t0);
    w.key_press("key 2", t0);
    w.report(key_mark, 1, t0 + 500ms);
    EXPECT_EQ(w.out, (Events{"key 1", "press"}));
    EXPECT_EQ(*w.order.deadline(), t0 + 1500ms);  // the press went out at 500 ms, not at 0
    w.order.expire(t0 + 1499ms, w.deliverer());
    EXPECT_EQ(w.out.size(), 2u);
    w.order.expire(t0 + 1500ms, w.deliverer());
    EXPECT_EQ(w.out.back(), "key 2");
}

TEST(InputOrder, FlushHandsOnEverythingInOrderAndForgetsWhatIsPending) {
    Window w;
    w.key_press("key");
    w.press("press");
    w.key_press("key 2");
    w.release("release");
    w.order.flush(w.deliverer());
    EXPECT_EQ(w.out, (Events{"key", "press", "key 2", "release"}));
    EXPECT_EQ(w.order.pending(key), 0u);
    EXPECT_TRUE(w.idle());
}

}  // namespace
}  // namespace kestrane
