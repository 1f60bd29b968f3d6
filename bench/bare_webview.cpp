// The baseline for bench/host_start.sh: a bare WebKitGTK window that loads a page from a
// custom scheme and shows the document title as its window title.
//   bare_webview [--acceleration=on-demand|always|never] <html file>
// Without the option the view keeps WebKitGTK's default policy. The policy in effect is written
// to standard error ("bench-settings: hardware-acceleration-policy=…").
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

// The whole HTML file, read once in main before the view exists; serve hands WebKit a stream over
// this buffer rather than a copy, so it must stay unchanged for the life of the program.
static std::string page;

// Answers every request on the bare scheme with the same page, whatever its path; the null free
// function means the stream never releases page's bytes, and the unref drops only this function's
// own reference.
static void serve(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(page.data(), page.size(), nullptr);
    webkit_uri_scheme_request_finish(request, stream, page.size(), "text/html");
    g_object_unref(stream);
}

// Exact, case-sensitive match on the text after "--acceleration="; any other name gives nullopt,
// which main reports and exits with 2.
static std::optional<WebKitHardwareAccelerationPolicy> policy_named(std::string_view name) {
    if (name == "on-demand") return WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
    if (name == "always") return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    if (name == "never") return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
    return std::nullopt;
}

static const char* policy_name(WebKitHardwareAccelerationPolicy policy) {
    switch (policy) {
    case WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND: return "on-demand";
    case WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS: return "always";
    case WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER: return "never";
    }
    // Reached only for a value outside the three enumerators.
    return "unknown";
}

int main(int argc, char** argv) {
    std::optional<WebKitHardwareAccelerationPolicy> policy;
    const char* file = nullptr;
    // The option may come before or after the file; the first other argument is the file, and a
    // second one exits with 2 without a message.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const std::string_view option = "--acceleration=";
        if (arg.starts_with(option)) {
            policy = policy_named(arg.substr(option.size()));
            if (!policy) {
                std::fprintf(stderr, "bare_webview: unknown policy %s\n", argv[i]);
                return 2;
            }
        } else if (!file) {
            file = argv[i];
        } else {
            return 2;
        }
    }
    if (!file) {
        std::fprintf(stderr, "usage: bare_webview [--acceleration=on-demand|always|never] <html file>\n");
        return 2;
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    page = text.str();
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare");
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    // An ephemeral context keeps no data on disk, so every run starts from the same state.
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
    // The policy is read back rather than taken from the option, so the printed line shows
    // WebKitGTK's default when no option was given.
    if (policy) webkit_settings_set_hardware_acceleration_policy(settings, *policy);
    std::fprintf(stderr, "bench-settings: hardware-acceleration-policy=%s\n",
                 policy_name(webkit_settings_get_hardware_acceleration_policy(settings)));
    // The unary plus turns the capture-less lambda into a plain function pointer for G_CALLBACK;
    // the title stays null until the page sets one.
    g_signal_connect(view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer w) {
                         const char* title = webkit_web_view_get_title(v);
                         if (title) gtk_window_set_title(GTK_WINDOW(w), title);
                     }),
                     window);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
