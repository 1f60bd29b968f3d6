/*
 * Sorts each URI the web view would load: local documents pass, http(s) addresses go outside, and
 * anything else is refused.
 */
#include "framework/navigation.hpp"

#include <string>

#include "framework/ipc_transport.hpp"
#include "text/ascii.hpp"

namespace kestrane {

NavigationDecision classify_navigation(std::string_view uri) {
    if (is_local_document(uri)) {
        return NavigationDecision::allow;
    }
    const std::string scheme = ascii_lower(uri.substr(0, uri.find(':')));
    const bool has_colon = uri.find(':') != std::string_view::npos;
    if (has_colon && (scheme == "http" || scheme == "https") &&
        uri.substr(scheme.size()).starts_with("://")) {
        return NavigationDecision::open_externally;
    }
    return NavigationDecision::refuse;
}

}  // namespace kestrane
