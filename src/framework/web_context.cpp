/*
 * Builds the one web context. It chooses where website data lives from the first window's config,
 * then registers every given URI scheme on the new context.
 */
#include "framework/web_context.hpp"

#include <webkit2/webkit2.h>

namespace kestrane {

namespace {

std::string join_path(const char* base, const std::string& name) {
    gchar* joined = g_build_filename(base, name.c_str(), nullptr);
    std::string out = joined;
    g_free(joined);
    return out;
}

WebKitWebsiteDataManager* new_data_manager(const AppConfig& config) {
    // The first window counts as the main one; with no windows, a persistent profile is used.
    const WindowConfig* main_window = config.windows.empty() ? nullptr : &config.windows.front();
    if (main_window != nullptr && main_window->incognito) {
        return webkit_website_data_manager_new_ephemeral();
    }
    // A persistent profile named after the application identifier, so that the page's local
    // storage is there again at the next start.
    const std::string& id = config.identifier;
    // A configured data directory wins. Otherwise, with identifier "app" and user data dir
    // "/home/u/.local/share", it is "/home/u/.local/share/app"; the cache always goes under the
    // user cache dir.
    const std::string data_dir = main_window && main_window->data_directory
                                     ? *main_window->data_directory
                                     : join_path(g_get_user_data_dir(), id);
    const std::string cache_dir = join_path(g_get_user_cache_dir(), id);
    return webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                           "base-cache-directory", cache_dir.c_str(), nullptr);
}

}  // namespace

WebKitWebContext* new_web_context(const AppConfig& config,
                                  const std::vector<std::pair<const char*, UriScheme*>>& schemes) {
    WebKitWebsiteDataManager* data_manager = new_data_manager(config);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
    // The context keeps its own reference to the manager, so this one is dropped.
    g_object_unref(data_manager);
    for (const auto& [name, scheme] : schemes) register_uri_scheme(context, name, *scheme);
    return context;
}

}  // namespace kestrane
