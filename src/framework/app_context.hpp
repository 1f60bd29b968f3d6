// The application context: everything the host knows about the application, put together once
// at start on the context-builder thread and read-only afterwards.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/asset_table.hpp"
#include "framework/window_label.hpp"
#include "permissions/permission_set.hpp"

namespace kestrane {

// One window of the configuration; the names follow the configuration's keys. Settings that
// are not set stay empty and the host's default applies.
struct WindowConfig {
    std::string label = kMainWindowLabel;
    bool create = true;
    std::string url = "index.html";
    std::string title;
    int width = 800;
    int height = 600;
    std::optional<int> x, y;
    bool center = false;
    std::optional<int> min_width, min_height, max_width, max_height;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool shadow = true;
    bool visible = true;
    bool focus = true;
    bool focusable = true;
    bool fullscreen = false;
    bool maximized = false;
    bool transparent = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool visible_on_all_workspaces = false;
    bool skip_taskbar = false;
    bool content_protected = false;
    bool drag_drop_enabled = true;
    bool use_https_scheme = false;
    bool incognito = false;
    std::optional<bool> devtools;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool javascript_disabled = false;
    bool general_autofill_enabled = true;
    bool allow_link_preview = true;
    std::optional<std::string> theme;
    std::optional<std::string> user_agent;
    std::optional<std::string> data_directory;
};

struct DevServerUrl {
    std::string scheme, host, path;
    int port = 0;
};

struct AppConfig {
    std::string identifier;
    std::string product_name;
    std::string version;
    std::vector<WindowConfig> windows;
    std::optional<std::string> csp;
    DevServerUrl dev_url;
    std::string frontend_dist;
    std::string webview_install_mode;  // "fixedRuntime" names a runtime folder of its own
    std::string fixed_runtime_path;
    std::vector<std::string> installer_icons;
    nlohmann::json plugins = nlohmann::json::object();
};

struct SemVer {
    unsigned major = 0, minor = 0, patch = 0;
    std::string pre_release, build;
};

struct PackageInfo {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string host_package_name;
};

// 32 x 32 pixels, RGBA, rows from top to bottom.
struct WindowIcon {
    int width = 32;
    int height = 32;
    std::span<const std::uint8_t> rgba;
};

struct AppContext {
    AppConfig config;
    AssetTable assets;
    WindowIcon default_window_icon;
    PackageInfo package;
    PermissionSet permissions;
};

// Parses the configuration record; throws std::runtime_error naming what is wrong.
AppConfig parse_app_config(std::string_view json_text);

std::optional<SemVer> parse_semver(std::string_view text);

// The folder of a fixed-version web-view runtime, when the configuration asks for one.
std::optional<std::string> fixed_runtime_folder(const AppConfig& config,
                                                std::string_view resource_dir);

// The body of the context-builder thread: builds every member from the data compiled into the
// executable and takes `assets` in. Throws std::runtime_error when a step fails.
AppContext context_thread_body(AssetTable assets);

// The configuration record compiled into the executable.
std::string_view embedded_app_config();

}  // namespace kestrane
