#include "framework/navigation.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "framework/ipc_transport.hpp"

namespace kestrane {

NavigationDecision classify_navigation(std::string_view uri) {
    if (is_local_document(uri)) {
        return NavigationDecision::allow;
    }
    std::string scheme(uri.substr(0, uri.find(':')));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool has_colon = uri.find(':') != std::string_view::npos;
    if (has_colon && (scheme == "http" || scheme == "https") &&
        uri.substr(scheme.size()).starts_with("://")) {
        return NavigationDecision::open_externally;
    }
    return NavigationDecision::refuse;
}

}  // namespace kestrane
