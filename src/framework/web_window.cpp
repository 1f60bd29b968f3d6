#include "framework/web_window.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <vector>

#include "framework/input_gate.hpp"
#include "framework/ipc_transport.hpp"
#include "framework/navigation.hpp"

namespace kestrane {

namespace {

void open_in_system_browser(const std::string& uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::fprintf(stderr, "kestrane: cannot open %s: %s\n", uri.c_str(), error->message);
        g_clear_error(&error);
    }
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;  // responses: the default handling
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* uri_request = webkit_navigation_action_get_request(action);
    const std::string uri = webkit_uri_request_get_uri(uri_request);
    switch (classify_navigation(uri)) {
        case NavigationDecision::allow:
            if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                webkit_policy_decision_ignore(decision);  // the host opens no second window
            } else {
                webkit_policy_decision_use(decision);
            }
            return TRUE;
        case NavigationDecision::open_externally:
            // Only what the user asked for by a click leaves for the browser; a script that
            // redirects the page on its own is simply stopped.
            if (webkit_navigation_action_is_user_gesture(action)) {
                open_in_system_browser(uri);
            }
            webkit_policy_decision_ignore(decision);
            return TRUE;
        case NavigationDecision::refuse:
        default:
            webkit_policy_decision_ignore(decision);
            return TRUE;
    }
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;  // window.open never makes a second web view
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer) {
    std::fprintf(stderr, "kestrane: the web process ended (%s); reloading the page\n",
                 reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "out of memory");
    webkit_web_view_reload(view);
}

// An X input method (GTK's xim module, as for Chinese, Japanese, Korean and Thai without an input
// method framework) asks for the X window of the web view's GdkWindow, which makes it a native
// window of its own. GTK then draws the view straight into that X window's cairo surface, and
// WebKit paints its backing store there with the SOURCE operator, which cairo's Xlib backend keeps
// in an image of its own until the surface is flushed; GTK never flushes it, so nothing drawn after
// the first click into a field reached the screen until the window was resized. The view's
// drawing is flushed once it is done. In a window drawn as one piece (the view's GdkWindow not
// native) GTK draws into a buffer that it flushes itself.
gboolean on_view_drawn(GtkWidget* view, cairo_t* cr, gpointer) {
    if (gdk_window_has_native(gtk_widget_get_window(view)))
        cairo_surface_flush(cairo_get_target(cr));
    return FALSE;
}

// WebKit's own menu, less what a desktop window must not offer: the page has no history to go
// back or forward in, and stopping or reloading it would restart the interface. The editing
// items of fields (and those of links and images) stay; a menu left empty is not shown.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
    std::vector<WebKitContextMenuItem*> dropped;
    bool after_item = false;  // separators only between items, never two in a row
    for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
        switch (webkit_context_menu_item_get_stock_action(item)) {
            case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
            case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
            case WEBKIT_CONTEXT_MENU_ACTION_STOP:
            case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
                dropped.push_back(item);
                break;
            default:
                if (webkit_context_menu_item_is_separator(item)) {
                    if (!after_item)
                        dropped.push_back(item);
                    after_item = false;
                } else {
                    after_item = true;
                }
        }
    }
    for (WebKitContextMenuItem* item : dropped) webkit_context_menu_remove(menu, item);
    const guint count = webkit_context_menu_get_n_items(menu);
    if (count > 0) {
        WebKitContextMenuItem* last = webkit_context_menu_get_item_at_position(menu, count - 1);
        if (webkit_context_menu_item_is_separator(last))
            webkit_context_menu_remove(menu, last);
    }
    return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

void apply_window_settings(GtkWindow* window, const WindowConfig& config) {
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_role(window, config.label.c_str());
    gtk_window_set_default_size(window, config.width, config.height);
    gtk_window_set_resizable(window, config.resizable);
    gtk_window_set_decorated(window, config.decorations);
    gtk_window_set_deletable(window, config.closable);
    gtk_window_set_position(window, config.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
    if (config.x && config.y)
        gtk_window_move(window, *config.x, *config.y);
    if (config.min_width || config.min_height || config.max_width || config.max_height) {
        GdkGeometry geometry{};
        int hints = 0;
        if (config.min_width || config.min_height) {
            geometry.min_width = config.min_width.value_or(0);
            geometry.min_height = config.min_height.value_or(0);
            hints |= GDK_HINT_MIN_SIZE;
        }
        if (config.max_width || config.max_height) {
            geometry.max_width = config.max_width.value_or(G_MAXSHORT);
            geometry.max_height = config.max_height.value_or(G_MAXSHORT);
            hints |= GDK_HINT_MAX_SIZE;
        }
        gtk_window_set_geometry_hints(window, nullptr, &geometry, GdkWindowHints(hints));
    }
    gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
    gtk_window_set_keep_above(window, config.always_on_top);
    gtk_window_set_keep_below(window, config.always_on_bottom);
    if (config.visible_on_all_workspaces)
        gtk_window_stick(window);
    gtk_window_set_accept_focus(window, config.focusable);
    gtk_window_set_focus_on_map(window, config.focus);
    if (config.maximized)
        gtk_window_maximize(window);
    if (config.fullscreen)
        gtk_window_fullscreen(window);
}

void set_icon(GtkWindow* window, const WindowIcon& icon) {
    GBytes* pixels = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                  icon.height, icon.width * 4);
    gtk_window_set_icon(window, pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(pixels);
}

WebKitWebView* new_web_view(const WindowConfig& config, WebKitWebContext* context,
                            const std::string& bridge) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* script =
        webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    // The bridge reports each key and button the page takes here (framework/input_gate.hpp).
    webkit_user_content_manager_register_script_message_handler(content, kInputTakenHandler);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", content, nullptr));
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_javascript(settings, !config.javascript_disabled);
    webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // The page draws forms, tables and SVG: without the GPU compositor it paints sooner and its
    // web process takes about 65 MB less (bench/host_start.sh). The reports' 2-D canvases and
    // KaTeX do not need it.
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (config.user_agent)
        webkit_settings_set_user_agent(settings, config.user_agent->c_str());
    if (config.transparent) {
        GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }
    g_signal_connect(view, "decide-policy", G_CALLBACK(&on_decide_policy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(&on_create), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(&on_context_menu), nullptr);
    g_signal_connect_after(view, "draw", G_CALLBACK(&on_view_drawn), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(&on_web_process_terminated),
                     nullptr);
    return view;
}

}  // namespace

WebWindow create_web_window(const WindowConfig& config, WebKitWebContext* context,
                            const WindowIcon& icon, const std::string& bridge) {
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    apply_window_settings(window, config);
    set_icon(window, icon);
    WebKitWebView* view = new_web_view(config, context, bridge);
    gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(view));

    const std::string url = std::string(kLocalOrigin) + "/" +
                            (config.url.starts_with('/') ? config.url.substr(1) : config.url);
    webkit_web_view_load_uri(view, url.c_str());
    if (config.visible) {
        gtk_widget_show_all(widget);
        if (config.focus)
            gtk_window_present(window);
    }
    return WebWindow{window, view};
}

}  // namespace kestrane
