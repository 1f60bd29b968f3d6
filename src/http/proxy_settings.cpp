/*
 * Picks the proxy for one request and reads the desktop's proxy configuration. choose_proxy takes
 * environment variables first (the scheme's own pair, then ALL_PROXY), else the ProxyServer string
 * of InternetSettings, and returns no proxy when the host matches NO_PROXY or, if that is unset,
 * the settings' override list. read_internet_settings reads the GNOME proxy schemas through
 * GSettings, and internet_settings_from_desktop rewrites them into the "http=...;https=..." form
 * that settings_proxy_for parses, so both sources meet in one path. An empty string always means a
 * direct connection.
 */
#include "http/proxy_settings.hpp"

#include <arpa/inet.h>
#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "text/ascii.hpp"
#include "text/glob.hpp"

namespace kestrane {

namespace {

std::string_view trim(std::string_view text) {
    // Only blank, tab, carriage return and line feed are trimmed.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The first of the variables that is set to a non-empty value.
std::optional<std::string> first_set(const EnvLookup& env,
                                     std::initializer_list<std::string_view> names) {
    for (auto name : names) {
        // Names are tried in the listed order; a value of only blanks counts as unset, so
        // HTTPS_PROXY=" " with https_proxy="p:1" gives "p:1".
        if (auto value = env(name); value && !trim(*value).empty()) {
            return std::string(trim(*value));
        }
    }
    return std::nullopt;
}

std::optional<std::string> env_proxy_for(std::string_view scheme, const EnvLookup& env) {
    std::optional<std::string> specific;
    if (scheme == "https") {
        specific = first_set(env, {"HTTPS_PROXY", "https_proxy"});
    } else {
        specific = first_set(env, {"HTTP_PROXY", "http_proxy"});
    }
    if (specific)
        return specific;
    return first_set(env, {"ALL_PROXY", "all_proxy"});
}

// The ProxyServer entry for `scheme`: "host:port" applies to every protocol,
// "http=...;https=..." names one per protocol.
std::optional<std::string> settings_proxy_for(std::string_view scheme,
                                              const InternetSettings& settings) {
    if (!settings.proxy_enable)
        return std::nullopt;
    std::string_view server = trim(settings.proxy_server);
    if (server.empty())
        return std::nullopt;
    std::string address;
    // Without '=' the whole string serves every scheme.
    if (server.find('=') == std::string_view::npos) {
        address = std::string(server);
    } else {
        while (!server.empty()) {
            auto end = server.find(';');
            std::string_view entry = trim(server.substr(0, end));
            server = end == std::string_view::npos ? std::string_view{} : server.substr(end + 1);
            auto eq = entry.find('=');
            if (eq == std::string_view::npos)
                continue;
            // Entries without '=' are skipped and the first matching name wins: for "http=a:80;
            // HTTPS = b:443" and https, "HTTPS " trims and lowers to "https", giving "b:443".
            if (ascii_lower(trim(entry.substr(0, eq))) == scheme) {
                address = std::string(trim(entry.substr(eq + 1)));
                break;
            }
        }
    }
    if (address.empty())
        return std::nullopt;
    if (address.find("://") == std::string::npos)
        address = "http://" + address;
    return address;
}

struct IpAddress {
    // Zero when unparsed; IPv4 fills 4 bytes and leaves the other 12 zero.
    int family = 0;  // AF_INET or AF_INET6
    std::array<unsigned char, 16> bytes{};
};

std::optional<IpAddress> parse_ip(std::string_view text) {
    // Strips brackets so "[::1]" parses as IPv6.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
    }
    // inet_pton needs a NUL-terminated string, which the view does not guarantee.
    std::string copy(text);
    IpAddress ip;
    if (inet_pton(AF_INET, copy.c_str(), ip.bytes.data()) == 1) {
        ip.family = AF_INET;
        return ip;
    }
    if (inet_pton(AF_INET6, copy.c_str(), ip.bytes.data()) == 1) {
        ip.family = AF_INET6;
        return ip;
    }
    return std::nullopt;
}

bool ip_in_block(const IpAddress& ip, const IpAddress& block, int prefix) {
    if (ip.family != block.family)
        return false;
    const int bits = ip.family == AF_INET ? 32 : 128;
    if (prefix < 0 || prefix > bits)
        return false;
    for (int i = 0; i < prefix; ++i) {
        const int byte = i / 8, bit = 7 - i % 8;
        if (((ip.bytes[byte] >> bit) & 1) != ((block.bytes[byte] >> bit) & 1))
            return false;
    }
    return true;
}

bool entry_matches(std::string_view entry, const std::string& host,
                   const std::optional<IpAddress>& host_ip) {
    if (entry == "*")
        return true;
    if (entry == "<local>")
        return !host_ip && host.find('.') == std::string::npos;

    // An IP address, or a CIDR block.
    if (auto slash = entry.find('/'); slash != std::string_view::npos) {
        auto block = parse_ip(entry.substr(0, slash));
        std::string_view digits = entry.substr(slash + 1);
        // One to three decimal digits keep atoi in range; a prefix above 32 or 128 then fails in
        // ip_in_block.
        if (!block || digits.empty() || digits.size() > 3 ||
            !std::all_of(digits.begin(), digits.end(),
                         [](unsigned char c) { return std::isdigit(c); })) {
            return false;
        }
        return host_ip && ip_in_block(*host_ip, *block, std::atoi(std::string(digits).c_str()));
    }
    if (auto entry_ip = parse_ip(entry)) {
        // Family and all bytes must agree, so an IPv4 entry never matches an IPv6 host.
        return host_ip && host_ip->family == entry_ip->family && host_ip->bytes == entry_ip->bytes;
    }

    // A host name, possibly with a port, which is not part of the match.
    std::string_view name = entry;
    // "example.com:8080" matches host "example.com" whatever its port.
    if (auto colon = name.find(':'); colon != std::string_view::npos)
        name = name.substr(0, colon);
    // "*.example.com" and ".example.com" both become "example.com", which the checks below match
    // along with its subdomains.
    if (name.starts_with("*.")) {
        name.remove_prefix(2);
    } else if (name.starts_with(".")) {
        name.remove_prefix(1);
    } else if (name.find('*') != std::string_view::npos) {
        return glob_match(glob_escape(name, "*"), host, '\0');  // "*" is the only wildcard
    }
    if (name.empty())
        return false;
    if (host == name)
        return true;
    // The suffix must start at a label: "example.com" matches "a.example.com", while for
    // "badexample.com" the character before it is 'd'.
    return host.size() > name.size() && host.ends_with(name) &&
           host[host.size() - name.size() - 1] == '.';
}

}  // namespace

std::optional<std::string> process_env(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    // A variable set to an empty value is returned as empty; first_set then treats it as unset.
    if (!value)
        return std::nullopt;
    return std::string(value);
}

bool host_bypasses_proxy(std::string_view host_text, std::string_view bypass_list) {
    // After lowering, trimming, unbracketing and dropping trailing dots, "Example.COM." becomes
    // "example.com" and "[::1]" becomes "::1"; an empty host never bypasses.
    std::string host = ascii_lower(trim(host_text));
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    while (host.ends_with('.')) host.pop_back();
    if (host.empty())
        return false;
    const auto host_ip = parse_ip(host);

    std::string list = ascii_lower(bypass_list);
    std::size_t pos = 0;
    while (pos < list.size()) {
        std::size_t end = list.find_first_of(",; \t\r\n", pos);
        if (end == std::string::npos)
            end = list.size();
        std::string_view entry(list.data() + pos, end - pos);
        while (entry.size() > 1 && entry.ends_with('.')) entry.remove_suffix(1);
        if (!entry.empty() && entry_matches(entry, host, host_ip))
            return true;
        pos = end + 1;
    }
    return false;
}

std::string choose_proxy(std::string_view scheme, std::string_view host, const EnvLookup& env,
                         const InternetSettings& settings) {
    // Behind a CGI interface the environment's proxy variables may come from the client
    // ("httpoxy"), so none of them, nor any other proxy, is used.
    if (env("REQUEST_METHOD"))
        return {};

    std::string proxy;
    // The environment wins even when the settings enable a proxy; with neither source the request
    // goes direct.
    if (auto from_env = env_proxy_for(scheme, env)) {
        proxy = *from_env;
    } else if (auto from_settings = settings_proxy_for(scheme, settings)) {
        proxy = *from_settings;
    } else {
        return {};
    }

    // NO_PROXY applies whichever source gave the proxy; the override list is used only when
    // NO_PROXY is unset and the settings are enabled.
    std::optional<std::string> bypass = first_set(env, {"NO_PROXY", "no_proxy"});
    if (!bypass && settings.proxy_enable)
        bypass = settings.proxy_override;
    if (bypass && host_bypasses_proxy(host, *bypass))
        return {};
    return proxy;
}

InternetSettings internet_settings_from_desktop(const DesktopProxySettings& desktop) {
    InternetSettings settings;
    // Any mode other than "manual" gives disabled settings.
    if (desktop.mode != "manual")
        return settings;
    const auto address = [](const std::string& host, int port) {
        std::string text(trim(host));
        // The port is appended only when positive: host "proxy" with port 3128 gives "proxy:3128",
        // with port 0 just "proxy".
        if (!text.empty() && port > 0)
            text += ":" + std::to_string(port);
        return text;
    };
    std::string servers;
    for (auto [scheme, value] :
         {std::pair{"http", address(desktop.http_host, desktop.http_port)},
          std::pair{"https", address(desktop.https_host, desktop.https_port)}}) {
        // A scheme with no host gets no entry, so with only an HTTP host, https requests get no
        // proxy from these settings.
        if (value.empty())
            continue;
        if (!servers.empty())
            servers += ';';
        // Builds e.g. "http=proxy:3128;https=secure:443", the per-scheme form settings_proxy_for
        // splits at ';' and '='.
        servers += std::string(scheme) + "=" + value;
    }
    if (servers.empty())
        return settings;
    settings.proxy_enable = true;
    settings.proxy_server = servers;
    for (const auto& host : desktop.ignore_hosts) {
        if (trim(host).empty())
            continue;
        if (!settings.proxy_override.empty())
            settings.proxy_override += ';';
        // Joined with ';', which host_bypasses_proxy treats as a separator.
        settings.proxy_override += std::string(trim(host));
    }
    return settings;
}

namespace {

// A settings object for `schema_id` when the schema is installed and has every key named.
GSettings* open_settings(GSettingsSchemaSource* source, const char* schema_id,
                         std::initializer_list<const char*> keys, GSettingsBackend* backend) {
    // TRUE also searches the parent sources of `source`.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schema_id, TRUE);
    if (!schema)
        return nullptr;
    bool complete = true;
    // Every key is checked first because GSettings treats reading a key its schema lacks as a
    // fatal error.
    for (const char* key : keys) complete = complete && g_settings_schema_has_key(schema, key);
    GSettings* settings = complete ? g_settings_new_full(schema, backend, nullptr) : nullptr;
    // The settings object holds its own reference to the schema, so this one can be dropped.
    g_settings_schema_unref(schema);
    return settings;
}

// Takes ownership of a GLib string and frees it; null becomes empty.
std::string take_string(gchar* value) {
    std::string out = value ? value : "";
    g_free(value);
    return out;
}

}  // namespace

InternetSettings read_internet_settings(GSettingsBackend* backend) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // Without any installed schemas the desktop contributes no proxy.
    if (!source)
        return {};
    DesktopProxySettings desktop;

    GSettings* proxy =
        open_settings(source, "org.gnome.system.proxy", {"mode", "ignore-hosts"}, backend);
    // A missing schema, or one without both keys, also yields disabled settings.
    if (!proxy)
        return {};
    desktop.mode = take_string(g_settings_get_string(proxy, "mode"));
    if (gchar** hosts = g_settings_get_strv(proxy, "ignore-hosts")) {
        // The list is NULL-terminated; each string is copied before the list is freed.
        for (gchar** host = hosts; *host; ++host) desktop.ignore_hosts.emplace_back(*host);
        g_strfreev(hosts);
    }
    g_object_unref(proxy);
    if (desktop.mode != "manual")
        return {};

    const auto read_server = [&](const char* schema_id, std::string& host, int& port) {
        // A missing or incomplete server schema leaves that scheme's host and port untouched.
        if (GSettings* server = open_settings(source, schema_id, {"host", "port"}, backend)) {
            host = take_string(g_settings_get_string(server, "host"));
            port = g_settings_get_int(server, "port");
            g_object_unref(server);
        }
    };
    read_server("org.gnome.system.proxy.http", desktop.http_host, desktop.http_port);
    read_server("org.gnome.system.proxy.https", desktop.https_host, desktop.https_port);
    return internet_settings_from_desktop(desktop);
}

}  // namespace kestrane
