#include "framework/application.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/asset_serving.hpp"
#include "framework/bridge_script.hpp"
#include "framework/fatal.hpp"
#include "framework/ipc_transport.hpp"
#include "framework/navigation.hpp"
#include "framework/threads.hpp"
#include "services/window_service.hpp"

namespace kestrane {

namespace {

constexpr const char* kAssetScheme = "kestrane";
constexpr const char* kIpcScheme = "ipc";

std::string reason_phrase(int status) {
    const char* phrase = soup_status_get_phrase(static_cast<guint>(status));
    return phrase ? phrase : "";
}

// Answers a WebKit scheme request with `bytes` (copied) and the given status and headers.
void finish_request(WebKitURISchemeRequest* request, int status, const std::string& content_type,
                    const std::vector<std::uint8_t>& bytes,
                    const std::vector<std::pair<std::string, std::string>>& headers) {
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes.size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status),
                                          reason_phrase(status).c_str());
    if (!content_type.empty()) {
        webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    }
    if (!headers.empty()) {
        // A header map replaces the response's headers whole: it carries the type as well.
        SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        if (!content_type.empty()) {
            soup_message_headers_append(soup_headers, "Content-Type", content_type.c_str());
        }
        for (const auto& [name, value] : headers) {
            soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
        }
        // The response takes ownership of the headers.
        webkit_uri_scheme_response_set_http_headers(response, soup_headers);
    }
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(data);
}

void finish_with_answer(WebKitURISchemeRequest* request, const IpcAnswer& answer) {
    finish_request(request, answer.status, answer.content_type, answer.body, answer.headers);
}

// One page call in flight: answered exactly once, on the main thread, from wherever the Reply
// is called. A call that is dropped without an answer is rejected rather than left hanging.
struct PendingCall {
    explicit PendingCall(WebKitURISchemeRequest* r)
        : request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(r))) {}
    ~PendingCall() {
        WebKitURISchemeRequest* r = request;
        const bool done = answered.load();
        run_on_main_thread([r, done] {
            if (!done) {
                finish_with_answer(r, refusal_answer(500, "the call was dropped unanswered"));
            }
            g_object_unref(r);
        });
    }
    WebKitURISchemeRequest* request;
    std::atomic<bool> answered{false};
};

Reply reply_for(WebKitURISchemeRequest* request) {
    auto pending = std::make_shared<PendingCall>(request);
    return [pending](CallResult result) {
        if (pending->answered.exchange(true)) return;
        IpcAnswer answer = answer_for(result);
        run_on_main_thread([pending, answer = std::move(answer)] {
            finish_with_answer(pending->request, answer);
        });
    };
}

std::vector<std::uint8_t> read_body(WebKitURISchemeRequest* request) {
    std::vector<std::uint8_t> body;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (stream == nullptr) return body;
    std::uint8_t buffer[64 * 1024];
    while (true) {
        gsize read = 0;
        GError* error = nullptr;
        if (!g_input_stream_read_all(stream, buffer, sizeof buffer, &read, nullptr, &error)) {
            g_clear_error(&error);
            break;
        }
        body.insert(body.end(), buffer, buffer + read);
        if (read < sizeof buffer) break;
    }
    g_object_unref(stream);
    return body;
}

std::string current_uri(WebKitWebView* view) {
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    return uri ? uri : "";
}

std::string join_path(const char* base, const std::string& name) {
    gchar* joined = g_build_filename(base, name.c_str(), nullptr);
    std::string out = joined;
    g_free(joined);
    return out;
}

void open_in_system_browser(const std::string& uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::fprintf(stderr, "kestrane: cannot open %s: %s\n", uri.c_str(), error->message);
        g_clear_error(&error);
    }
}

}  // namespace

struct Application::Impl {
    struct Window {
        std::string label;
        GtkWindow* window = nullptr;
        WebKitWebView* view = nullptr;
    };

    AppContext context;
    std::string call_key;
    std::vector<std::shared_ptr<Service>> services;
    Dispatcher dispatcher;
    SetupStep setup;
    CallRouter router;
    WebKitWebContext* web_context = nullptr;
    std::vector<Window> windows;
    int exit_code = 0;

    GtkWindow* find_window(std::string_view label) const {
        for (const auto& w : windows) {
            if (w.label == label) return w.window;
        }
        return nullptr;
    }

    Service* find_service(std::string_view name) const {
        for (const auto& s : services) {
            if (s->name() == name) return s.get();
        }
        return nullptr;
    }

    std::optional<std::string> create_window(const WindowConfig& config);
    void on_ready();

    static void on_asset_request(WebKitURISchemeRequest* request, gpointer self);
    static void on_ipc_request(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer);
    static void on_web_process_terminated(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason, gpointer);
    static void on_window_destroyed(GtkWidget* widget, gpointer self);
};

void Application::Impl::on_asset_request(WebKitURISchemeRequest* request, gpointer self_ptr) {
    auto* self = static_cast<Impl*>(self_ptr);
    std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    if (!is_local_document(uri)) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    std::string_view path = uri.substr(kLocalOrigin.size());
    path = path.substr(0, path.find_first_of("?#"));
    const AssetTable& assets = self->context.assets;
    auto served = serve_asset([&](std::string_view key) { return assets.get(key); }, path);
    if (!served) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    finish_request(request, 200, content_type_header(served->mime), served->bytes, {});
}

void Application::Impl::on_ipc_request(WebKitURISchemeRequest* request, gpointer self_ptr) {
    auto* self = static_cast<Impl*>(self_ptr);
    IpcRequest ipc;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    ipc.method = method ? method : "GET";
    ipc.uri = webkit_uri_scheme_request_get_uri(request);
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        soup_message_headers_foreach(
            headers,
            [](const char* name, const char* value, gpointer out) {
                static_cast<std::map<std::string, std::string>*>(out)->emplace(name, value);
            },
            &ipc.headers);
    }
    ipc.webview_uri = current_uri(webkit_uri_scheme_request_get_web_view(request));

    if (auto preflight = preflight_answer(ipc)) {
        finish_with_answer(request, *preflight);
        return;
    }
    ipc.body = read_body(request);
    auto parsed = parse_ipc_request(ipc, self->call_key);
    if (auto* refusal = std::get_if<IpcAnswer>(&parsed)) {
        finish_with_answer(request, *refusal);
        return;
    }
    route_call(self->router, std::move(std::get<PageCall>(parsed)), reply_for(request));
}

gboolean Application::Impl::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                             WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;  // responses: the default handling
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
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

GtkWidget* Application::Impl::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;  // window.open never makes a second web view
}

void Application::Impl::on_web_process_terminated(WebKitWebView* view,
                                                  WebKitWebProcessTerminationReason reason,
                                                  gpointer) {
    std::fprintf(stderr, "kestrane: the web process ended (%s); reloading the page\n",
                 reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "out of memory");
    webkit_web_view_reload(view);
}

void Application::Impl::on_window_destroyed(GtkWidget* widget, gpointer self_ptr) {
    auto* self = static_cast<Impl*>(self_ptr);
    std::erase_if(self->windows,
                  [&](const Window& w) { return GTK_WIDGET(w.window) == widget; });
    if (self->windows.empty()) {
        gtk_main_quit();
    }
}

std::optional<std::string> Application::Impl::create_window(const WindowConfig& config) {
    if (find_window(config.label) != nullptr) {
        return "a window labelled " + config.label + " already exists";
    }
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_role(window, config.label.c_str());
    gtk_window_set_default_size(window, config.width, config.height);
    gtk_window_set_resizable(window, config.resizable);
    gtk_window_set_decorated(window, config.decorations);
    gtk_window_set_deletable(window, config.closable);
    gtk_window_set_position(window, config.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
    if (config.x && config.y) gtk_window_move(window, *config.x, *config.y);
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
    if (config.visible_on_all_workspaces) gtk_window_stick(window);
    gtk_window_set_accept_focus(window, config.focusable);
    gtk_window_set_focus_on_map(window, config.focus);
    if (config.maximized) gtk_window_maximize(window);
    if (config.fullscreen) gtk_window_fullscreen(window);

    const WindowIcon& icon = context.default_window_icon;
    GBytes* pixels = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                  icon.height, icon.width * 4);
    gtk_window_set_icon(window, pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(pixels);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::vector<std::string> scripts;
    for (const auto& service : services) scripts.push_back(service->page_script());
    const std::string bridge = bridge_script(call_key, config.label, scripts);
    WebKitUserScript* script = webkit_user_script_new(
        bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                              "user-content-manager", content, nullptr));
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_javascript(settings, !config.javascript_disabled);
    webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    if (config.user_agent) webkit_settings_set_user_agent(settings, config.user_agent->c_str());
    if (config.transparent) {
        GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }

    g_signal_connect(view, "decide-policy", G_CALLBACK(&Impl::on_decide_policy), this);
    g_signal_connect(view, "create", G_CALLBACK(&Impl::on_create), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(&Impl::on_web_process_terminated),
                     this);
    g_signal_connect(widget, "destroy", G_CALLBACK(&Impl::on_window_destroyed), this);

    gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(view));
    windows.push_back(Window{config.label, window, view});

    const std::string url = std::string(kLocalOrigin) + "/" +
                            (config.url.starts_with('/') ? config.url.substr(1) : config.url);
    webkit_web_view_load_uri(view, url.c_str());
    if (config.visible) {
        gtk_widget_show_all(widget);
        if (config.focus) gtk_window_present(window);
    }
    return std::nullopt;
}

void Application::Impl::on_ready() {
    for (const auto& window : context.config.windows) {
        if (!window.create) continue;
        if (auto error = create_window(window)) {
            fatal_exit("Failed to setup app: " + *error);
        }
    }
    context.assets.prepare();
    if (auto error = setup ? setup() : std::nullopt) {
        fatal_exit("Failed to setup app: " + *error);
    }
}

Application::Application(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Application::~Application() = default;

std::variant<std::unique_ptr<Application>, std::string> Application::build(AppBuilder builder,
                                                                           AppContext context) {
    if (auto folder = fixed_runtime_folder(context.config, "")) {
        // The configuration never names a runtime folder of its own; should one appear, the
        // web-view runtime is pointed at it before anything is created.
        gchar* exe_dir = nullptr;
        if (gchar* exe = g_file_read_link("/proc/self/exe", nullptr)) {
            exe_dir = g_path_get_dirname(exe);
            g_free(exe);
        }
        const std::string path =
            *fixed_runtime_folder(context.config, exe_dir ? exe_dir : ".");
        g_free(exe_dir);
        if (!g_setenv("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", path.c_str(), TRUE)) {
            return std::string("cannot set WEBVIEW2_BROWSER_EXECUTABLE_FOLDER");
        }
    }

    g_set_prgname("kestrane-calculator");
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        return std::string("cannot open the display") +
               (display ? std::string(" ") + display : std::string(" (DISPLAY is not set)"));
    }
    g_set_application_name(context.config.product_name.c_str());

    auto impl = std::make_unique<Impl>();
    impl->context = std::move(context);
    impl->call_key = builder.call_key();
    impl->dispatcher = builder.dispatcher();
    impl->setup = builder.setup_step();

    Impl* raw = impl.get();
    ServiceEnv env{raw->context, [raw](std::string_view label) { return raw->find_window(label); }};
    // The framework's own window service first, then the application's, in their order.
    std::vector<std::pair<std::string, ServiceFactory>> factories;
    factories.emplace_back("window", [raw](const ServiceEnv&) {
        return std::make_shared<WindowService>(
            [raw](std::string_view label, const std::string& title) {
                GtkWindow* window = raw->find_window(label);
                if (window == nullptr) return false;
                gtk_window_set_title(window, title.c_str());
                return true;
            });
    });
    for (const auto& entry : builder.services()) {
        std::erase_if(factories, [&](const auto& f) { return f.first == entry.first; });
        factories.push_back(entry);
    }
    for (const auto& [name, factory] : factories) {
        std::shared_ptr<Service> service = factory(env);
        if (!service) return "the service " + name + " could not be created";
        impl->services.push_back(std::move(service));
    }
    impl->router.permissions = &raw->context.permissions;
    impl->router.find_service = [raw](std::string_view name) { return raw->find_service(name); };
    impl->router.dispatcher = raw->dispatcher;

    const WindowConfig* main_window =
        raw->context.config.windows.empty() ? nullptr : &raw->context.config.windows.front();
    WebKitWebsiteDataManager* data_manager = nullptr;
    if (main_window != nullptr && main_window->incognito) {
        data_manager = webkit_website_data_manager_new_ephemeral();
    } else {
        // A persistent profile named after the application identifier, so that the page's
        // local storage is there again at the next start.
        const std::string& id = raw->context.config.identifier;
        const std::string data_dir =
            main_window && main_window->data_directory ? *main_window->data_directory
                                                       : join_path(g_get_user_data_dir(), id);
        const std::string cache_dir = join_path(g_get_user_cache_dir(), id);
        data_manager = webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                                       "base-cache-directory", cache_dir.c_str(),
                                                       nullptr);
    }
    impl->web_context = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(impl->web_context);
    for (const char* scheme : {kAssetScheme, kIpcScheme}) {
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    webkit_web_context_register_uri_scheme(impl->web_context, kAssetScheme,
                                           &Impl::on_asset_request, raw, nullptr);
    webkit_web_context_register_uri_scheme(impl->web_context, kIpcScheme, &Impl::on_ipc_request,
                                           raw, nullptr);

    return std::unique_ptr<Application>(new Application(std::move(impl)));
}

int Application::run() {
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer self) -> gboolean {
            static_cast<Impl*>(self)->on_ready();
            return G_SOURCE_REMOVE;
        },
        impl_.get(), nullptr);
    gtk_main();
    return impl_->exit_code;
}

}  // namespace kestrane
