#pragma once
// Keeps a window's keys and pointer buttons in the order they were made.
//
// WebKit hands the page key events on one queue and pointer events on another, each sending
// the next event only once the page has answered the one before. While the page works on a
// key, a click made after further keys goes out on its own queue ahead of them, and those keys
// land in the field the click focused; while it works on something else, keys typed just after
// a click can overtake the click the same way. An event of one kind that comes while events of
// the other kind are on their way to the page is therefore held, with every input event after
// it, and handed on in order once the page has taken them.
//
// What is on its way: each key press and each button press or release that reached the web
// view, noted with its mark (what the page will say of it: a key, or which button went down or
// up). An event that never reaches the web view (taken by a native menu or dialog, a popover,
// or sent to a window a modal dialog holds) is not noted, so nothing waits for it. The page
// reports the mark of each keydown and button change it takes; a report is matched to the
// oldest pending event with that mark, and that event and every older one of its kind count as
// taken: each kind reaches the page in order, so an older event unreported by then never will
// be (WebKit or the page passed it over). A report that matches nothing pending changes nothing,
// and neither does the second report of one button change: a button's change comes to the page
// as a pointer event and as a mouse event with one time stamp, and both are reported (keys are
// reported once: a shift and its letter typed together may carry one time stamp).
//
// The cap stands for an event the page will never report, and counts from silence: whatever is
// still pending counts as taken once `cap` has passed both since it was handed on and since the
// page last took an event on its way. A page that is slow but working through its input (a run
// of Tabs, each taking a tenth of a second, on a long chain) reports as it goes, and nothing held
// overtakes the keys it has still to take, however long they take together. A page that never
// answers holds input for `cap` at most. One that answers slowly holds an event for at most `cap`
// for each event ahead of it: only a report that takes an event on its way counts, and nothing
// held reaches the page before the events ahead of it.
//
// A double or triple click comes from GDK as a plain press followed by the same press as a
// double or triple press; WebKit passes the plain one over and counts the clicks on the other.
// Held, the plain press would reach WebKit without the other behind it in GDK's queue and be
// counted as a click of its own (a double click became a triple one, selecting a whole field),
// so a superseded press that must wait is dropped, as WebKit would drop it.
//
// Pure bookkeeping: the caller owns the events, hands them on and keeps the clock.
#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <utility>

namespace kestrane {

enum class InputKind {
    key_press,         // reported by the page as a keydown
    button,            // a pointer button's press or release, reported as a button change
    superseded_press,  // a plain press a double or triple press follows: WebKit takes only that
    other,             // motion, wheel, key release, crossing: keeps its place behind held events
};

// What the page says of an event it took: a key, or a button (numbered as the page numbers
// them: 0 primary, 1 middle, 2 secondary) that went down or up.
struct InputMark {
    InputKind kind = InputKind::key_press;
    int button = 0;
    bool down = true;
    friend bool operator==(const InputMark&, const InputMark&) = default;
};

// What to do with an event that comes: hand it on now, hold it, or drop it.
enum class Admission { pass, hold, drop };

template <class Event>
class InputOrder {
  public:
    using Clock = std::chrono::steady_clock;

    explicit InputOrder(std::chrono::milliseconds cap = std::chrono::milliseconds(1000))
        : cap_(cap) {}

    // An input event comes. pass: hand it on now, then tell handed_on() when it reached the
    // page. hold: give it to hold(); it comes back through the `deliver` of a later
    // acknowledge(), expire() or flush(). drop: a superseded press that must wait.
    Admission admit(InputKind kind) const {
        if (!held_.empty() || must_wait(kind))
            return kind == InputKind::superseded_press ? Admission::drop : Admission::hold;
        return Admission::pass;
    }
    void hold(Event event, InputKind kind) { held_.emplace_back(std::move(event), kind); }

    // An event handed on reached the page, which will report it as `mark`.
    void handed_on(InputMark mark, Clock::time_point now) {
        if (mark.kind == InputKind::key_press || mark.kind == InputKind::button)
            pending_of(mark.kind).push_back({mark, now});
    }

    // The page took an event it reports as `mark`, with the event's time stamp `stamp`. The
    // events that may now be handed on go to `deliver`: a callable taking (Event, InputKind)
    // that hands the event on and returns the mark it reached the page with, if it did.
    template <class Deliver>
    void acknowledge(InputMark mark, double stamp, Clock::time_point now, Deliver&& deliver) {
        const bool second_report = mark.kind == InputKind::button && last_button_report_ &&
                                   last_button_report_->first == mark &&
                                   last_button_report_->second == stamp;
        if (!second_report &&
            (mark.kind == InputKind::key_press || mark.kind == InputKind::button)) {
            if (mark.kind == InputKind::button)
                last_button_report_ = {mark, stamp};
            auto& pending = pending_of(mark.kind);
            const auto taken = std::find_if(pending.begin(), pending.end(),
                                            [&](const Pending& p) { return p.mark == mark; });
            if (taken != pending.end()) {
                pending.erase(pending.begin(), taken + 1);
                last_taken_ = now;
            }
        }
        release(now, deliver);
    }

    // Events the page has been silent on for the cap count as taken: call at deadline().
    template <class Deliver>
    void expire(Clock::time_point now, Deliver&& deliver) {
        for (auto* pending : {&keys_, &buttons_}) {
            while (!pending->empty() && now - quiet_since(*pending) >= cap_) pending->pop_front();
        }
        release(now, deliver);
    }

    // When expire() may release something; none while nothing is held.
    std::optional<Clock::time_point> deadline() const {
        if (held_.empty() || (keys_.empty() && buttons_.empty()))
            return std::nullopt;
        if (keys_.empty())
            return quiet_since(buttons_) + cap_;
        if (buttons_.empty())
            return quiet_since(keys_) + cap_;
        return std::min(quiet_since(keys_), quiet_since(buttons_)) + cap_;
    }

    // Everything held goes to `deliver` in order, and nothing counts as pending any more (the
    // page was replaced, or the window goes); what `deliver` returns is not noted.
    template <class Deliver>
    void flush(Deliver&& deliver) {
        keys_.clear();
        buttons_.clear();
        while (!held_.empty()) {
            auto [event, kind] = std::move(held_.front());
            held_.pop_front();
            deliver(std::move(event), kind);
        }
    }

    bool holding() const { return !held_.empty(); }
    std::size_t pending(InputKind kind) const {
        return kind == InputKind::key_press ? keys_.size()
               : kind == InputKind::button  ? buttons_.size()
                                            : 0;
    }

  private:
    struct Pending {
        InputMark mark;
        Clock::time_point since;  // when it was handed on
    };

    // Since when the page has said nothing of the oldest event in `pending` (not empty): since it
    // was handed on, or since the page last took an event, whichever is later.
    Clock::time_point quiet_since(const std::deque<Pending>& pending) const {
        return last_taken_ ? std::max(pending.front().since, *last_taken_) : pending.front().since;
    }

    std::deque<Pending>& pending_of(InputKind kind) {
        return kind == InputKind::key_press ? keys_ : buttons_;
    }
    bool must_wait(InputKind kind) const {
        return (kind == InputKind::key_press && !buttons_.empty()) ||
               ((kind == InputKind::button || kind == InputKind::superseded_press) &&
                !keys_.empty());
    }

    // Hands on what leads the queue up to the first event that must still wait; what reaches
    // the page is pending from now.
    template <class Deliver>
    void release(Clock::time_point now, Deliver& deliver) {
        while (!held_.empty() && !must_wait(held_.front().second)) {
            auto [event, kind] = std::move(held_.front());
            held_.pop_front();
            if (const std::optional<InputMark> mark = deliver(std::move(event), kind))
                handed_on(*mark, now);
        }
    }

    std::chrono::milliseconds cap_;
    std::deque<Pending> keys_;     // keys on their way to the page
    std::deque<Pending> buttons_;  // button presses and releases on their way
    std::optional<std::pair<InputMark, double>> last_button_report_;
    std::optional<Clock::time_point> last_taken_;  // when a report last took a pending event
    std::deque<std::pair<Event, InputKind>> held_;
};

}  // namespace kestrane
