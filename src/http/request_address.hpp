// The addresses that `http_get_json` requests: the page's `url` argument, and the target of
// each redirect. Only http and https addresses with a host can be requested.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kestrane {

// An address that can be requested.
struct Target {
    std::string url;  // normalised, as requested and as shown in error texts
    std::string scheme;
    std::string host;
};

// Control characters and the blank, which never belong at either end of an address.
inline bool is_c0_or_space(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// The address given by the page, or the error text for one that cannot be requested:
// "builder error for url (<url>)" when it names a scheme other than http and https or has no
// host, "builder error" when it is no address at all.
std::variant<Target, std::string> parse_address(std::string_view text);

// The target of a redirect: `location` resolved against the address that answered it; nothing
// when the result does not parse or cannot be requested.
std::optional<Target> resolve_redirect(const Target& from, const std::string& location);

}  // namespace kestrane
