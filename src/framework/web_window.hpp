// One top-level window with its web view, made from a window configuration. The web view keeps
// to the local origin: links to web addresses that the user clicks open in the system browser,
// every other way out is stopped, and no script opens a second window.
#pragma once

#include <string>

#include "framework/app_context.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace kestrane {

struct WebWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
};

// Creates the window and its web view in `context`, injects `bridge` before any page script,
// loads the configured page of the local origin and shows the window when it is visible.
WebWindow create_web_window(const WindowConfig& config, WebKitWebContext* context,
                            const WindowIcon& icon, const std::string& bridge);

}  // namespace kestrane
