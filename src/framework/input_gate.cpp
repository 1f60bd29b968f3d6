#include "framework/input_gate.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <optional>
#include <string>

#include "framework/input_order.hpp"

namespace kestrane {

namespace {

using Order = InputOrder<GdkEvent*>;

std::optional<InputKind> input_kind(GdkEventType type) {
    switch (type) {
        case GDK_KEY_PRESS:
            return InputKind::key_press;
        case GDK_BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
            return InputKind::button;
        case GDK_2BUTTON_PRESS:  // WebKit counts clicks itself and passes these over
        case GDK_3BUTTON_PRESS:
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

}  // namespace

struct InputGate::State {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;
    Order order;
    guint timer = 0;
    gulong taken_handler = 0;
    gulong load_handler = 0;

    // Hands released events on in order; each was a copy made when it was held.
    static void hand_on(std::vector<GdkEvent*> events) {
        for (GdkEvent* event : events) {
            gtk_main_do_event(event);
            gdk_event_free(event);
        }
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
        hand_on(self->order.expire(Order::Clock::now()));
        self->arm();
        return G_SOURCE_REMOVE;
    }

    // The page took a keydown (0) or a pointer button's press or release (1).
    static void on_taken(WebKitUserContentManager*, WebKitJavascriptResult* result,
                         gpointer self_ptr) {
        auto* self = static_cast<State*>(self_ptr);
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        const auto kind = jsc_value_is_number(value) && jsc_value_to_int32(value) == 1
                              ? InputKind::button
                              : InputKind::key_press;
        hand_on(self->order.acknowledge(kind, Order::Clock::now()));
        self->arm();
    }

    // A new page knows nothing of the events sent to the old one.
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self_ptr) {
        if (event != WEBKIT_LOAD_STARTED)
            return;
        auto* self = static_cast<State*>(self_ptr);
        hand_on(self->order.flush());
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
}

InputGate::~InputGate() {
    if (state_->timer != 0)
        g_source_remove(state_->timer);
    g_signal_handler_disconnect(state_->content, state_->taken_handler);
    g_signal_handler_disconnect(state_->view, state_->load_handler);
    for (GdkEvent* event : state_->order.flush()) gdk_event_free(event);  // the window is gone
    g_object_unref(state_->content);
    g_object_unref(state_->view);
}

bool InputGate::take(GdkEvent* event) {
    const auto kind = input_kind(event->type);
    if (!kind || event->any.window == nullptr)
        return false;
    GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(state_->window));
    if (own == nullptr || gdk_window_get_toplevel(event->any.window) != own)
        return false;
    if (state_->order.admits(*kind, Order::Clock::now())) {
        gtk_main_do_event(event);
        return true;
    }
    state_->order.hold(gdk_event_copy(event), *kind);  // GDK frees the event it lent us
    state_->arm();
    return true;
}

}  // namespace kestrane
