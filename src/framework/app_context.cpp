/*
 * Turns the JSON configuration record compiled into the executable into a checked AppConfig, then
 * assembles the AppContext around it. parse_app_config drives the helpers: required keys go
 * through at(), optional ones through value() with defaults or the optional_* readers, and each
 * window goes through parse_window. context_thread_body hands off to build_app_context, which
 * parses the record, checks the embedded icon, fills the package info from the parsed version,
 * builds the permission set and finally takes the asset table. Any failed step throws
 * std::runtime_error naming it.
 */
#include "framework/app_context.hpp"

#include <charconv>
#include <stdexcept>

#ifndef KESTRANE_AUTHORS
// Used for PackageInfo::authors when the build defines no other value.
#define KESTRANE_AUTHORS "kestrane"
#endif

extern "C" {
// Bounds of data linked into the executable; each end minus start gives the byte length, and
// nothing terminates the text.
extern const char kestrane_app_config_start[];
extern const char kestrane_app_config_end[];
extern const unsigned char kestrane_window_icon_start[];
extern const unsigned char kestrane_window_icon_end[];
}

namespace kestrane {

namespace {

using nlohmann::json;

// An absent key and an explicit null both give nullopt; a value of another type makes get<> throw
// a json exception, which parse_app_config rewraps.
std::optional<int> optional_int(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return it->get<int>();
}

std::optional<bool> optional_bool(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return it->get<bool>();
}

std::optional<std::string> optional_string(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return it->get<std::string>();
}

// A key missing from the object keeps the member's default, because value() falls back to the
// current member; the checks run only after every key is read.
WindowConfig parse_window(const json& w) {
    WindowConfig c;
    c.label = w.value("label", c.label);
    c.create = w.value("create", c.create);
    c.url = w.value("url", c.url);
    c.title = w.value("title", c.title);
    c.width = w.value("width", c.width);
    c.height = w.value("height", c.height);
    c.x = optional_int(w, "x");
    c.y = optional_int(w, "y");
    c.center = w.value("center", c.center);
    c.min_width = optional_int(w, "minWidth");
    c.min_height = optional_int(w, "minHeight");
    c.max_width = optional_int(w, "maxWidth");
    c.max_height = optional_int(w, "maxHeight");
    c.resizable = w.value("resizable", c.resizable);
    c.maximizable = w.value("maximizable", c.maximizable);
    c.minimizable = w.value("minimizable", c.minimizable);
    c.closable = w.value("closable", c.closable);
    c.decorations = w.value("decorations", c.decorations);
    c.shadow = w.value("shadow", c.shadow);
    c.visible = w.value("visible", c.visible);
    c.focus = w.value("focus", c.focus);
    c.focusable = w.value("focusable", c.focusable);
    c.fullscreen = w.value("fullscreen", c.fullscreen);
    c.maximized = w.value("maximized", c.maximized);
    c.transparent = w.value("transparent", c.transparent);
    c.always_on_top = w.value("alwaysOnTop", c.always_on_top);
    c.always_on_bottom = w.value("alwaysOnBottom", c.always_on_bottom);
    c.visible_on_all_workspaces = w.value("visibleOnAllWorkspaces", c.visible_on_all_workspaces);
    c.skip_taskbar = w.value("skipTaskbar", c.skip_taskbar);
    c.content_protected = w.value("contentProtected", c.content_protected);
    c.drag_drop_enabled = w.value("dragDropEnabled", c.drag_drop_enabled);
    c.use_https_scheme = w.value("useHttpsScheme", c.use_https_scheme);
    c.incognito = w.value("incognito", c.incognito);
    c.devtools = optional_bool(w, "devtools");
    c.zoom_hotkeys_enabled = w.value("zoomHotkeysEnabled", c.zoom_hotkeys_enabled);
    c.browser_extensions_enabled =
        w.value("browserExtensionsEnabled", c.browser_extensions_enabled);
    c.javascript_disabled = w.value("javascriptDisabled", c.javascript_disabled);
    c.general_autofill_enabled = w.value("generalAutofillEnabled", c.general_autofill_enabled);
    c.allow_link_preview = w.value("allowLinkPreview", c.allow_link_preview);
    c.theme = optional_string(w, "theme");
    c.user_agent = optional_string(w, "userAgent");
    c.data_directory = optional_string(w, "dataDirectory");
    // Only an explicit empty string reaches this, since an absent label keeps the default; this
    // runtime_error is not a json exception and passes parse_app_config's catch unchanged.
    if (c.label.empty())
        throw std::runtime_error("a window configuration has an empty label");
    // Zero or negative sizes are refused; position and the min/max bounds are not checked against
    // the size.
    if (c.width <= 0 || c.height <= 0)
        throw std::runtime_error("window size must be positive");
    return c;
}

DevServerUrl parse_dev_url(const std::string& text) {
    DevServerUrl url;
    const auto scheme_end = text.find("://");
    // scheme_end == 0 rejects text that begins with "://".
    if (scheme_end == std::string::npos || scheme_end == 0) {
        throw std::runtime_error("development server address is not a URL: " + text);
    }
    url.scheme = text.substr(0, scheme_end);
    for (char ch : url.scheme) {
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '+' && ch != '-' && ch != '.') {
            throw std::runtime_error("development server address is not a URL: " + text);
        }
    }
    std::string rest = text.substr(scheme_end + 3);
    const auto path_start = rest.find('/');
    std::string authority = rest.substr(0, path_start);
    // With no slash after the authority the path becomes "/".
    url.path = path_start == std::string::npos ? "/" : rest.substr(path_start);
    // The last colon separates host from port; with no colon, substr(0, npos) makes the whole
    // authority the host.
    const auto colon = authority.rfind(':');
    url.host = authority.substr(0, colon);
    if (colon != std::string::npos) {
        std::string_view port = std::string_view(authority).substr(colon + 1);
        auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), url.port);
        // The port text must be all digits within 1..65535, so an empty port ("host:") or
        // "host:80x" throws.
        if (ec != std::errc() || ptr != port.data() + port.size() || url.port <= 0 ||
            url.port > 65535) {
            throw std::runtime_error("development server address has a bad port: " + text);
        }
    }
    if (url.host.empty()) {
        throw std::runtime_error("development server address has no host: " + text);
    }
    return url;
}

// "01" is refused while "0" passes; from_chars for unsigned takes no sign, so "-1" and "+1" fail,
// and a value too large for unsigned fails through ec.
bool parse_number(std::string_view text, unsigned& out) {
    if (text.empty() || (text.size() > 1 && text.front() == '0'))
        return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

// Example: "1.2.3-beta+7" gives build "7", then pre_release "beta", then major 1, minor 2, patch
// 3.
std::optional<SemVer> parse_semver(std::string_view text) {
    SemVer v;
    // Build metadata is cut off first, at the first '+', so a '-' inside it is not read as
    // pre-release; an empty part after '+' or '-' makes the text invalid.
    const auto plus = text.find('+');
    if (plus != std::string_view::npos) {
        v.build = std::string(text.substr(plus + 1));
        if (v.build.empty())
            return std::nullopt;
        text = text.substr(0, plus);
    }
    const auto dash = text.find('-');
    if (dash != std::string_view::npos) {
        v.pre_release = std::string(text.substr(dash + 1));
        if (v.pre_release.empty())
            return std::nullopt;
        text = text.substr(0, dash);
    }
    const auto dot1 = text.find('.');
    const auto dot2 = dot1 == std::string_view::npos ? dot1 : text.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos)
        return std::nullopt;
    if (!parse_number(text.substr(0, dot1), v.major) ||
        !parse_number(text.substr(dot1 + 1, dot2 - dot1 - 1), v.minor) ||
        !parse_number(text.substr(dot2 + 1), v.patch)) {
        return std::nullopt;
    }
    return v;
}

AppConfig parse_app_config(std::string_view json_text) {
    // Passing false for allow_exceptions makes a syntax error return a discarded value instead of
    // throwing.
    json root = json::parse(json_text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        throw std::runtime_error("the configuration record is not a JSON object");
    }
    // at() throws json out_of_range for a missing identifier, productName, version, app or
    // app.windows, and get<> throws type_error on a wrong type; both are caught below.
    try {
        AppConfig config;
        config.identifier = root.at("identifier").get<std::string>();
        config.product_name = root.at("productName").get<std::string>();
        config.version = root.at("version").get<std::string>();
        // Checking the version here lets build_app_context dereference parse_semver's result
        // without testing it.
        if (!parse_semver(config.version)) {
            throw std::runtime_error("version is not a semantic version: " + config.version);
        }
        // The const reference binds to the temporary that value() returns, which then lives as
        // long as the reference.
        const json& build = root.value("build", json::object());
        config.frontend_dist = build.value("frontendDist", std::string("../dist"));
        // devUrl is parsed even when it will not be used, so a malformed one fails the whole
        // configuration.
        config.dev_url =
            parse_dev_url(build.value("devUrl", std::string("http://localhost:5173/")));
        const json& app = root.at("app");
        // Windows are kept in record order.
        for (const auto& w : app.at("windows")) {
            config.windows.push_back(parse_window(w));
        }
        // A security section without csp, or with csp null, leaves csp empty.
        if (app.contains("security")) {
            config.csp = optional_string(app.at("security"), "csp");
        }
        const json& bundle = root.value("bundle", json::object());
        config.installer_icons = bundle.value("icon", std::vector<std::string>{});
        // webviewInstallMode is read only under bundle.windows; a missing type or path leaves an
        // empty string.
        if (auto windows = bundle.find("windows"); windows != bundle.end()) {
            if (auto mode = windows->find("webviewInstallMode"); mode != windows->end()) {
                config.webview_install_mode = mode->value("type", std::string());
                config.fixed_runtime_path = mode->value("path", std::string());
            }
        }
        config.plugins = root.value("plugins", json::object());
        return config;
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string("the configuration record is malformed: ") + e.what());
    }
}

// Example: mode "fixedRuntime", path "rt", resource_dir "/opt/app" gives "/opt/app/rt"; an empty
// resource_dir gives "rt" alone.
std::optional<std::string> fixed_runtime_folder(const AppConfig& config,
                                                std::string_view resource_dir) {
    if (config.webview_install_mode != "fixedRuntime")
        return std::nullopt;
    std::string folder(resource_dir);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + config.fixed_runtime_path;
}

// The length comes from the distance between the symbols, so the view covers exactly the record
// and json::parse needs no terminator.
std::string_view embedded_app_config() {
    return {kestrane_app_config_start,
            static_cast<std::size_t>(kestrane_app_config_end - kestrane_app_config_start)};
}

namespace {

// The default window icon compiled into the executable.
std::span<const std::uint8_t> embedded_window_icon() {
    return {kestrane_window_icon_start,
            static_cast<std::size_t>(kestrane_window_icon_end - kestrane_window_icon_start)};
}

// Builds every member from the data compiled into the executable and takes `assets` in.
// Throws std::runtime_error when a step fails.
AppContext build_app_context(AssetTable assets) {
    AppContext context;
    context.config = parse_app_config(embedded_app_config());

    auto icon = embedded_window_icon();
    // 32 × 32 pixels × 4 channels is 4096 bytes; the span points into the executable's own data
    // without copying, so it stays valid while the process runs.
    if (icon.size() != 32u * 32u * 4u) {
        throw std::runtime_error("the default window icon is not 32 x 32 RGBA");
    }
    context.default_window_icon = WindowIcon{32, 32, icon};

    context.package.name = context.config.product_name;
    // Cannot be nullopt: parse_app_config already refused a version that parse_semver rejects.
    context.package.version = *parse_semver(context.config.version);
    context.package.authors = KESTRANE_AUTHORS;
    context.package.description = "Kestrane 计算（Kestrane）";
    context.package.host_package_name = "app";

    // A failed build reports its reason in error and leaves set empty.
    PermissionSetResult permissions = build_permission_set();
    if (!permissions.set) {
        throw std::runtime_error("the permission set cannot be built: " + permissions.error);
    }
    context.permissions = std::move(*permissions.set);
    // The asset table is moved in only after every other step has succeeded.
    context.assets = std::move(assets);
    return context;
}

}  // namespace

AppContext context_thread_body(AssetTable assets) {
    // Exceptions from build_app_context reach the caller unchanged.
    return build_app_context(std::move(assets));
}

}  // namespace kestrane
