// Which proxy a request of `http_get_json` goes through.
//
// The environment decides first (HTTP_PROXY, HTTPS_PROXY, ALL_PROXY, NO_PROXY, upper or lower
// case); what it leaves unset comes from the user's Internet Settings record (ProxyEnable,
// ProxyServer, ProxyOverride), which on this platform is filled from the desktop's proxy
// settings. With REQUEST_METHOD in the environment (a CGI context) no proxy is used at all.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GSettingsBackend GSettingsBackend;

namespace kestrane {

// The current user's Internet Settings values.
struct InternetSettings {
    // ProxyEnable: the proxy values apply only when this is set.
    bool proxy_enable = false;
    // ProxyServer: "host:port" for every protocol, or "http=host:port;https=host:port".
    std::string proxy_server;
    // ProxyOverride: hosts that bypass the proxy, separated by semicolons; "*" wildcards and
    // "<local>" (every host name without a dot) are understood.
    std::string proxy_override;
};

// Looks an environment variable up; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment.
std::optional<std::string> process_env(std::string_view name);

// The proxy address for a request to `host` over `scheme` ("http" or "https"), ready for
// CURLOPT_PROXY; empty for a direct connection. `host` is the URL's host, IPv6 brackets allowed.
std::string choose_proxy(std::string_view scheme, std::string_view host, const EnvLookup& env,
                         const InternetSettings& settings);

// Whether `host` matches one entry of a bypass list (entries separated by commas, semicolons or
// white space): "*" matches every host; "<local>" every name without a dot; "example.com",
// ".example.com" and "*.example.com" the domain and its sub-domains; other "*" patterns match as
// wildcards; an IP address or CIDR block ("10.0.0.0/8", "::1/128") matches IP literals inside it.
bool host_bypasses_proxy(std::string_view host, std::string_view bypass_list);

// The desktop's proxy settings as an Internet Settings record.
struct DesktopProxySettings {
    std::string mode;  // "none", "manual", "auto"
    std::vector<std::string> ignore_hosts;
    std::string http_host;
    int http_port = 0;
    std::string https_host;
    int https_port = 0;
};
InternetSettings internet_settings_from_desktop(const DesktopProxySettings& desktop);

// Reads the desktop settings (GSettings schema org.gnome.system.proxy) when that schema is
// installed; an empty record otherwise. `backend` null: the default settings backend.
InternetSettings read_internet_settings(GSettingsBackend* backend = nullptr);

}  // namespace kestrane
