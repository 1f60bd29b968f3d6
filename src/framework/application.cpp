#include "framework/application.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string_view>
#include <vector>

#include "framework/asset_scheme.hpp"
#include "framework/bridge_script.hpp"
#include "framework/fatal.hpp"
#include "framework/ipc_scheme.hpp"
#include "framework/web_context.hpp"
#include "framework/web_window.hpp"

namespace kestrane {

namespace {

constexpr const char* kAssetScheme = "kestrane";
constexpr const char* kIpcScheme = "ipc";

}  // namespace

struct Application::Impl {
    struct Window {
        std::string label;
        GtkWindow* window = nullptr;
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

    static void on_window_destroyed(GtkWidget* widget, gpointer self);
};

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
    windows.push_back(Window{config.label, created.window});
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
    return impl_->exit_code;
}

}  // namespace kestrane
