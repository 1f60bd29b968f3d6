// Where the web view may go: it never leaves the host's local origin.
#pragma once

#include <string_view>

namespace kestrane {

enum class NavigationDecision {
    allow,            // a document of the local origin
    open_externally,  // an http(s) address: handed to the system browser instead
    refuse,           // anything else
};

NavigationDecision classify_navigation(std::string_view uri);

}  // namespace kestrane
