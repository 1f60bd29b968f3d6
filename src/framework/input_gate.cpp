#include "framework/input_gate.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>

#include "framework/input_order.hpp"

namespace kestrane {

namespace {

using Order = InputOrder<GdkEvent*>;

// A plain press that GDK follows with the double or triple press of the same click: WebKit
// looks at the next event in GDK's queue and takes only the latter.
bool superseded() {
    GdkEvent* next = gdk_event_peek();
    if (next == nullptr)
        return false;
    const bool multiple = next->type == GDK_2BUTTON_PRESS || next->type == GDK_3BUTTON_PRESS;
    gdk_event_free(next);
    return multiple;
}

std::optional<InputKind> input_kind(const GdkEvent* event) {
    switch (event->type) {
        case GDK_KEY_PRESS:
            return InputKind::key_press;
        case GDK_BUTTON_PRESS:
            return superseded() ? InputKind::superseded_press : InputKind::button;
        case GDK_2BUTTON_PRESS:  // WebKit counts the clicks on these
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
            return InputKind::button;
        case GDK_KEY_RELEASE:
        case GDK_MOTION_NOTIFY:
        case GDK_SCROLL:
        case GDK_ENTER_NOTIFY:
        case GDK_LEAVE_NOTIFY:
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL:
        case GDK_TOUCHPAD_SWIPE:
        case GDK_TOUCHPAD_PINCH:
            return InputKind::other;
        default:
            return std::nullopt;  // not input: configure, expose, focus, property, close …
    }
}

// What the page will report of an event that reached the web view: a key, or the button's
// change as the page numbers buttons. Buttons beyond the three WebKit names go unnoted.
std::optional<InputMark> mark_of(const GdkEvent* event, InputKind kind) {
    if (kind == InputKind::key_press)
        return InputMark{InputKind::key_press, 0, true};
    if (kind != InputKind::button)
        return std::nullopt;
    const guint button = event->button.button;
    if (button < 1 || button > 3)
        return std::nullopt;
    // A secondary press asks for a context menu, and the page then hears nothing of the release
    // (the menu takes it, or WebKit passes it over when there is no menu to show).
    if (button == 3 && event->type == GDK_BUTTON_RELEASE)
        return std::nullopt;
    // GDK numbers primary, middle, secondary 1, 2, 3; the page 0, 1, 2.
    return InputMark{InputKind::button, static_cast<int>(button) - 1,
                     event->type != GDK_BUTTON_RELEASE};
}

// A key press as an input method may send it back: an X input method server (XIM) takes each key
// press that reaches the web view and, when it has no use for it, returns it as a new event with
// the key's own time stamp, key code and modifiers, and the page hears only of that copy (ibus's
// GTK module marks such a copy with a modifier bit of its own, outside GDK's modifiers).
// Synthetic events, which need not carry a time stamp of their own, are left out.
struct KeyPressSeen {
    guint32 time = 0;
    guint16 keycode = 0;
    guint state = 0;
};

std::optional<KeyPressSeen> key_press_seen(const GdkEvent* event) {
    if (event->type != GDK_KEY_PRESS || event->key.send_event || event->key.time == 0)
        return std::nullopt;
    return KeyPressSeen{event->key.time, event->key.hardware_keycode,
                        event->key.state & GDK_MODIFIER_MASK};
}

}  // namespace

struct InputGate::State {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;
    Order order;
    guint timer = 0;
    gulong taken_handler = 0;
    gulong load_handler = 0;
    gulong view_handlers[3] = {};
    // The event being handed on, and whether it reached the web view meanwhile.
    const GdkEvent* handing_on = nullptr;
    bool reached_view = false;
    // The last key presses that reached the web view, the newest last: an input method may yet
    // send one back. Its copy is the same key on its way to the page, not a key of its own: it is
    // handed on at once, ahead of anything held behind the key (what is held waits for the page
    // to take the key, which it does through the copy), and is not noted again.
    std::deque<KeyPressSeen> keys_seen;

    // Whether the event is the copy of a key press seen, which it then no longer stands for.
    bool copy_of_seen(const GdkEvent* event) {
        const std::optional<KeyPressSeen> key = key_press_seen(event);
        if (!key)
            return false;
        const auto seen = std::find_if(keys_seen.begin(), keys_seen.end(), [&](const auto& k) {
            return k.time == key->time && k.keycode == key->keycode && k.state == key->state;
        });
        if (seen == keys_seen.end())
            return false;
        keys_seen.erase(seen);
        return true;
    }

    // Hands an event on to GTK; the mark the page will report it with, when it reached the web
    // view (GTK sends input elsewhere while a menu, a dialog or a popover holds the window). A
    // key press that the web view, having the focus with nothing holding the window, did not
    // see went to an input method ahead of it (ibus's GTK module takes keys so), which answers
    // for it later through the view: with its copy, or with a preedit or committed text, which
    // WebKit gives the page as a keydown. Such a key counts as on its way as well, and a key
    // press on its way counts as seen unless it is a copy itself.
    std::optional<InputMark> deliver(GdkEvent* event, InputKind kind, bool copy = false) {
        const bool for_view = kind == InputKind::key_press && gtk_grab_get_current() == nullptr &&
                              gtk_window_get_focus(window) == GTK_WIDGET(view);
        const GdkEvent* outer = handing_on;
        handing_on = event;
        reached_view = false;
        gtk_main_do_event(event);
        const bool reached = reached_view || for_view;
        handing_on = outer;
        if (!reached)
            return std::nullopt;
        if (const std::optional<KeyPressSeen> key = key_press_seen(event); key && !copy) {
            keys_seen.push_back(*key);
            if (keys_seen.size() > 32)
                keys_seen.pop_front();
        }
        return mark_of(event, kind);
    }

    static gboolean on_view_input(GtkWidget*, GdkEvent* event, gpointer self_ptr) {
        auto* self = static_cast<State*>(self_ptr);
        if (self->handing_on != nullptr && event->type == self->handing_on->type)
            self->reached_view = true;
        return FALSE;
    }

    // Hands a held event on (each was a copy made when it was held) and frees it.
    auto release() {
        return [this](GdkEvent* event, InputKind kind) {
            const std::optional<InputMark> mark = deliver(event, kind);
            gdk_event_free(event);
            return mark;
        };
    }

    // The cap's timer runs only while something is held behind events not yet taken.
    void arm() {
        if (timer != 0) {
            g_source_remove(timer);
            timer = 0;
        }
        const auto deadline = order.deadline();
        if (!deadline)
            return;
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(*deadline - Order::Clock::now());
        timer = g_timeout_add(static_cast<guint>(std::max<long long>(wait.count(), 0)) + 1,
                              &State::on_timer, this);
    }

    static gboolean on_timer(gpointer self_ptr) {
        auto* self = static_cast<State*>(self_ptr);
        self->timer = 0;
        self->order.expire(Order::Clock::now(), self->release());
        self->arm();
        return G_SOURCE_REMOVE;
    }

    // The page took a keydown or a button change: [kind (0 key, 1 button), button, down (0 or
    // 1), the event's time stamp].
    static void on_taken(WebKitUserContentManager*, WebKitJavascriptResult* result,
                         gpointer self_ptr) {
        auto* self = static_cast<State*>(self_ptr);
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        if (!jsc_value_is_array(value))
            return;
        const auto item = [value](guint index) {
            JSCValue* field = jsc_value_object_get_property_at_index(value, index);
            const double number = jsc_value_is_number(field) ? jsc_value_to_double(field) : -1;
            g_object_unref(field);
            return number;
        };
        const InputMark mark{item(0) == 1 ? InputKind::button : InputKind::key_press,
                             static_cast<int>(item(1)), item(2) == 1};
        self->order.acknowledge(mark, item(3), Order::Clock::now(), self->release());
        self->arm();
    }

    // A new page knows nothing of the events sent to the old one.
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self_ptr) {
        if (event != WEBKIT_LOAD_STARTED)
            return;
        auto* self = static_cast<State*>(self_ptr);
        self->order.flush(self->release());
        self->arm();
    }
};

InputGate::InputGate(GtkWindow* window, WebKitWebView* view) : state_(std::make_unique<State>()) {
    state_->window = window;
    state_->view = WEBKIT_WEB_VIEW(g_object_ref(view));
    state_->content =
        WEBKIT_USER_CONTENT_MANAGER(g_object_ref(webkit_web_view_get_user_content_manager(view)));
    const std::string signal = std::string("script-message-received::") + kInputTakenHandler;
    state_->taken_handler = g_signal_connect(state_->content, signal.c_str(),
                                             G_CALLBACK(&State::on_taken), state_.get());
    state_->load_handler =
        g_signal_connect(view, "load-changed", G_CALLBACK(&State::on_load_changed), state_.get());
    // Connected before the web view's own handlers, which run last and stop the event.
    int i = 0;
    for (const char* name : {"key-press-event", "button-press-event", "button-release-event"}) {
        state_->view_handlers[i++] =
            g_signal_connect(view, name, G_CALLBACK(&State::on_view_input), state_.get());
    }
}

InputGate::~InputGate() {
    if (state_->timer != 0)
        g_source_remove(state_->timer);
    g_signal_handler_disconnect(state_->content, state_->taken_handler);
    g_signal_handler_disconnect(state_->view, state_->load_handler);
    for (gulong handler : state_->view_handlers) g_signal_handler_disconnect(state_->view, handler);
    // The window is gone: what is held is freed, not handed on.
    state_->order.flush([](GdkEvent* event, InputKind) {
        gdk_event_free(event);
        return std::optional<InputMark>();
    });
    g_object_unref(state_->content);
    g_object_unref(state_->view);
}

bool InputGate::take(GdkEvent* event) {
    if (event->any.window == nullptr)
        return false;
    GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(state_->window));
    if (own == nullptr || gdk_window_get_toplevel(event->any.window) != own)
        return false;
    const auto kind = input_kind(event);
    if (!kind)
        return false;
    if (state_->copy_of_seen(event)) {
        state_->deliver(event, *kind, true);
        return true;
    }
    switch (state_->order.admit(*kind)) {
        case Admission::pass:
            if (const std::optional<InputMark> mark = state_->deliver(event, *kind))
                state_->order.handed_on(*mark, Order::Clock::now());
            break;
        case Admission::hold:
            state_->order.hold(gdk_event_copy(event), *kind);  // GDK frees the event it lent us
            state_->arm();
            break;
        case Admission::drop:
            break;  // WebKit would pass it over for the double or triple press behind it
    }
    return true;
}

}  // namespace kestrane
