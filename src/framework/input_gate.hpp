// The window's input, handed to its web view in the order it was made: a click never reaches
// the page ahead of keys typed before it, nor a key ahead of a click made before it (see
// input_order.hpp).
#pragma once

#include <memory>

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;
typedef union _GdkEvent GdkEvent;

namespace kestrane {

// The page's message handler through which it reports each keydown and each mouse button change
// it has taken, as [kind (0 key, 1 button), button, down (1) or up (0), time stamp]; the web
// view registers it before its page loads, the bridge script posts to it.
inline constexpr const char* kInputTakenHandler = "kestraneInputTaken";

class InputGate {
  public:
    InputGate(GtkWindow* window, WebKitWebView* view);
    ~InputGate();
    InputGate(const InputGate&) = delete;
    InputGate& operator=(const InputGate&) = delete;

    // Takes an input event of this window: hands it on to GTK now, or holds it until the page
    // has taken the events before it that it must not overtake. False when the event is not one of
    // this window's input events; the caller hands it on itself.
    bool take(GdkEvent* event);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kestrane
