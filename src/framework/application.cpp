#include "framework/application.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/asset_scheme.hpp"
#include "framework/bridge_script.hpp"
#include "framework/fatal.hpp"
#include "framework/input_gate.hpp"
#include "framework/ipc_scheme.hpp"
#include "framework/process_tree.hpp"
#include "framework/web_context.hpp"
#include "framework/web_window.hpp"

namespace kestrane {

namespace {

constexpr const char* kAssetScheme = "kestrane";
constexpr const char* kIpcScheme = "ipc";

// Before the window closes the page may settle and store what it holds: the host calls this
// and waits for its promise, at most kBeforeCloseLimitMs.
constexpr const char* kBeforeCloseScript =
    "return (window.__kestraneBeforeClose ? window.__kestraneBeforeClose() : null);";
constexpr guint kBeforeCloseLimitMs = 2000;
// Once the window is gone the web view's processes get this long to end on their own (they
// take milliseconds; the network process stores the page's local storage first, which takes
// longer on a loaded machine) before they are killed. A web process still busy with a script
// is killed when it runs out.
constexpr std::chrono::milliseconds kChildGrace{1000};

}  // namespace

struct Application::Impl {
    struct Window {
        std::string label;
        GtkWindow* window = nullptr;
        WebKitWebView* view = nullptr;
        std::unique_ptr<InputGate> gate;  // keeps clicks behind the keys typed before them
    };

    AppContext context;
    std::string call_key;
    std::vector<std::shared_ptr<Service>> services;
    SetupStep setup;
    std::optional<AssetScheme> asset_scheme;
    std::optional<IpcScheme> ipc_scheme;
    WebKitWebContext* web_context = nullptr;
    std::vector<Window> windows;
    int exit_code = 0;

    // Closing: asked (the page is settling), then finished (dialogs cancelled, windows gone).
    bool close_asked = false;
    bool close_finished = false;
    GCancellable* close_cancellable = nullptr;
    guint close_timer = 0;

    GtkWindow* find_window(std::string_view label) const {
        for (const auto& w : windows) {
            if (w.label == label)
                return w.window;
        }
        return nullptr;
    }

    Service* find_service(std::string_view name) const {
        for (const auto& s : services) {
            if (s->name() == name)
                return s.get();
        }
        return nullptr;
    }

    bool set_window_title(std::string_view label, const std::string& title) const {
        GtkWindow* window = find_window(label);
        if (window == nullptr)
            return false;
        gtk_window_set_title(window, title.c_str());
        return true;
    }

    std::optional<std::string> create_window(const WindowConfig& config);
    void on_ready();

    void begin_close();
    void finish_close();

    static void on_window_destroyed(GtkWidget* widget, gpointer self);
    static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
    static void on_gdk_event(GdkEvent* event, gpointer self);
    static gboolean on_signal(gpointer self);
};

// The window was asked to close (by the window manager, or a signal): the page first gets the
// chance to settle and store its state, then every open dialog is cancelled and the windows go.
void Application::Impl::begin_close() {
    if (close_asked) {
        return;
    }
    close_asked = true;
    WebKitWebView* view = windows.empty() ? nullptr : windows.front().view;
    if (view == nullptr) {
        finish_close();
        return;
    }
    close_cancellable = g_cancellable_new();
    close_timer = g_timeout_add(
        kBeforeCloseLimitMs,
        [](gpointer self) -> gboolean {
            auto* impl = static_cast<Impl*>(self);
            impl->close_timer = 0;
            impl->finish_close();
            return G_SOURCE_REMOVE;
        },
        this);
    webkit_web_view_call_async_javascript_function(
        view, kBeforeCloseScript, -1, nullptr, nullptr, nullptr, close_cancellable,
        [](GObject* source, GAsyncResult* result, gpointer self) {
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, &error);
            if (value != nullptr)
                g_object_unref(value);
            g_clear_error(&error);  // a page without the hook, or one that failed: close now
            static_cast<Impl*>(self)->finish_close();
        },
        this);
}

void Application::Impl::finish_close() {
    if (close_finished) {
        return;
    }
    close_asked = true;
    close_finished = true;
    if (close_timer != 0) {
        g_source_remove(close_timer);
        close_timer = 0;
    }
    if (close_cancellable != nullptr) {
        g_cancellable_cancel(close_cancellable);
    }
    for (const auto& service : services) service->close_pending();
    // Destroying the last window ends the loop (on_window_destroyed).
    std::vector<GtkWindow*> open;
    for (const auto& w : windows) open.push_back(w.window);
    for (GtkWindow* window : open) gtk_widget_destroy(GTK_WIDGET(window));
    if (windows.empty()) {
        gtk_main_quit();
    }
}

gboolean Application::Impl::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<Impl*>(self)->begin_close();
    return TRUE;  // the window stays until the page has settled
}

// GTK drops a window's close request while a modal dialog of another window holds the grab
// (a native file dialog, say); the request is taken here before GTK sees it. A window's input
// events pass its gate, which may hold a click until the page has taken the keys before it.
void Application::Impl::on_gdk_event(GdkEvent* event, gpointer self_ptr) {
    auto* self = static_cast<Impl*>(self_ptr);
    if (event->type == GDK_DELETE) {
        for (const auto& w : self->windows) {
            if (gtk_widget_get_window(GTK_WIDGET(w.window)) == event->any.window) {
                self->begin_close();
                return;
            }
        }
    }
    for (const auto& w : self->windows) {
        if (w.gate && w.gate->take(event))
            return;
    }
    gtk_main_do_event(event);
}

// SIGTERM, SIGINT, SIGHUP: close as the window would; a second one while the page settles
// closes at once.
gboolean Application::Impl::on_signal(gpointer self_ptr) {
    auto* self = static_cast<Impl*>(self_ptr);
    if (self->close_asked) {
        self->finish_close();
    } else {
        self->begin_close();
    }
    return G_SOURCE_CONTINUE;
}

void Application::Impl::on_window_destroyed(GtkWidget* widget, gpointer self_ptr) {
    auto* self = static_cast<Impl*>(self_ptr);
    std::erase_if(self->windows, [&](const Window& w) { return GTK_WIDGET(w.window) == widget; });
    if (self->windows.empty()) {
        gtk_main_quit();
    }
}

std::optional<std::string> Application::Impl::create_window(const WindowConfig& config) {
    if (find_window(config.label) != nullptr) {
        return "a window labelled " + config.label + " already exists";
    }
    std::vector<std::string> scripts;
    for (const auto& service : services) scripts.push_back(service->page_script());
    const std::string bridge = bridge_script(call_key, config.label, scripts);
    const WebWindow created =
        create_web_window(config, web_context, context.default_window_icon, bridge);
    g_signal_connect(created.window, "destroy", G_CALLBACK(&Impl::on_window_destroyed), this);
    g_signal_connect(created.window, "delete-event", G_CALLBACK(&Impl::on_delete_event), this);
    windows.push_back(Window{config.label, created.window, created.view,
                             std::make_unique<InputGate>(created.window, created.view)});
    return std::nullopt;
}

void Application::Impl::on_ready() {
    for (const auto& window : context.config.windows) {
        if (!window.create)
            continue;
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
        const std::string path = *fixed_runtime_folder(context.config, exe_dir ? exe_dir : ".");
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
    impl->setup = builder.setup_step();

    Impl* raw = impl.get();
    ServiceEnv env{raw->context, [raw](std::string_view label) { return raw->find_window(label); },
                   [raw](std::string_view label, const std::string& title) {
                       return raw->set_window_title(label, title);
                   }};
    for (const auto& [name, factory] : builder.services()) {
        std::shared_ptr<Service> service = factory(env);
        if (!service)
            return "the service " + name + " could not be created";
        impl->services.push_back(std::move(service));
    }
    CallRouter router;
    router.permissions = &raw->context.permissions;
    router.find_service = [raw](std::string_view name) { return raw->find_service(name); };
    router.dispatcher = builder.dispatcher();

    // The web view's processes are children of this one; a grandchild left by a child that
    // ended stays in this process's tree, so that none outlives the host.
    become_subreaper();
    gdk_event_handler_set(&Impl::on_gdk_event, raw, nullptr);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, &Impl::on_signal, raw);

    impl->asset_scheme.emplace(raw->context.assets);
    impl->ipc_scheme.emplace(raw->call_key, std::move(router));
    impl->web_context = new_web_context(raw->context.config, {{kAssetScheme, &*raw->asset_scheme},
                                                              {kIpcScheme, &*raw->ipc_scheme}});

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
    // Dropping the web context lets the network process store what it holds and end; a web
    // process still busy with a script is killed after the grace period.
    g_object_unref(impl_->web_context);
    impl_->web_context = nullptr;
    end_descendants(kChildGrace, [] {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    });
    return impl_->exit_code;
}

}  // namespace kestrane
