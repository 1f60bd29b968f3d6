#pragma once
// Keeps a window's keys and pointer buttons in the order they were made.
//
// WebKit hands the page key events on one queue and pointer events on another, each sending
// the next event only once the page has answered the one before. While the page works on a
// key, a click made after further keys goes out on its own queue ahead of them, and those keys
// land in the field the click focused; while it works on something else, keys typed just after
// a click can overtake the click the same way. The host therefore counts the key presses and
// the button presses and releases it hands to the web view, the page tells it of each keydown
// and each pointer button change it has taken, and an event of one kind that comes while
// handed-on events of the other kind are not yet taken is held, with every input event after
// it, and handed on in order once the page has caught up. Events of one kind never wait for
// each other: their own queue keeps them in order. An event the page never reports (a key
// taken by a native dialog, say) counts as taken after `cap`, so nothing waits longer than that.
//
// Pure bookkeeping: the caller owns the events, hands them on and keeps the clock.
#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace kestrane {

enum class InputKind {
    key_press,  // counted: the page reports each keydown
    button,     // a pointer button's press or release, counted: the page reports each
    other,      // motion, wheel, key release, crossing: keeps its place behind held events
};

template <class Event>
class InputOrder {
  public:
    using Clock = std::chrono::steady_clock;

    explicit InputOrder(std::chrono::milliseconds cap = std::chrono::milliseconds(1000))
        : cap_(cap) {}

    // An input event comes. True: hand it on now (a counted event is then counted as handed
    // on). False: it must wait; give it to hold(), and it comes back from a later
    // acknowledge(), expire() or flush().
    bool admits(InputKind kind, Clock::time_point now) {
        if (!held_.empty() || must_wait(kind))
            return false;
        count(kind, now);
        return true;
    }
    void hold(Event event, InputKind kind) { held_.emplace_back(std::move(event), kind); }

    // The page has taken one event of `kind` (key_press or button): the events that may now be
    // handed on, in order.
    std::vector<Event> acknowledge(InputKind kind, Clock::time_point now) {
        if (kind != InputKind::other) {
            auto& pending = pending_of(kind);
            if (!pending.empty())
                pending.pop_front();
        }
        return release(now);
    }

    // Events handed on longer than the cap ago count as taken: call at deadline().
    std::vector<Event> expire(Clock::time_point now) {
        for (auto* pending : {&keys_, &buttons_}) {
            while (!pending->empty() && now - pending->front() >= cap_) pending->pop_front();
        }
        return release(now);
    }

    // When expire() may release something; none while nothing is held.
    std::optional<Clock::time_point> deadline() const {
        if (held_.empty() || (keys_.empty() && buttons_.empty()))
            return std::nullopt;
        if (keys_.empty())
            return buttons_.front() + cap_;
        if (buttons_.empty())
            return keys_.front() + cap_;
        return std::min(keys_.front(), buttons_.front()) + cap_;
    }

    // Everything held, in order, and nothing counted any more (the page was replaced, or the
    // window goes).
    std::vector<Event> flush() {
        keys_.clear();
        buttons_.clear();
        std::vector<Event> out;
        for (auto& [event, kind] : held_) out.push_back(std::move(event));
        held_.clear();
        return out;
    }

    bool holding() const { return !held_.empty(); }
    std::size_t pending(InputKind kind) const {
        return kind == InputKind::key_press ? keys_.size()
               : kind == InputKind::button  ? buttons_.size()
                                            : 0;
    }

  private:
    std::deque<Clock::time_point>& pending_of(InputKind kind) {
        return kind == InputKind::key_press ? keys_ : buttons_;
    }
    bool must_wait(InputKind kind) const {
        return (kind == InputKind::key_press && !buttons_.empty()) ||
               (kind == InputKind::button && !keys_.empty());
    }
    void count(InputKind kind, Clock::time_point now) {
        if (kind != InputKind::other)
            pending_of(kind).push_back(now);
    }

    // Hands on what leads the queue up to the first event that must still wait; counted events
    // handed on here are counted from now.
    std::vector<Event> release(Clock::time_point now) {
        std::vector<Event> out;
        while (!held_.empty()) {
            auto& [event, kind] = held_.front();
            if (must_wait(kind))
                break;
            count(kind, now);
            out.push_back(std::move(event));
            held_.pop_front();
        }
        return out;
    }

    std::chrono::milliseconds cap_;
    std::deque<Clock::time_point> keys_;     // when each key not yet taken was handed on
    std::deque<Clock::time_point> buttons_;  // the same for button presses and releases
    std::deque<std::pair<Event, InputKind>> held_;
};

}  // namespace kestrane
