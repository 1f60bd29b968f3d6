// The web context shared by every web view: its website data (the page's local storage) and
// the URI schemes it serves.
#pragma once

#include <utility>
#include <vector>

#include "framework/app_context.hpp"
#include "framework/uri_scheme.hpp"

namespace kestrane {

// A new web context whose website data lives in a persistent profile named after the
// application identifier (or is ephemeral for an incognito main window), serving each
// (name, scheme) pair.
WebKitWebContext* new_web_context(const AppConfig& config,
                                  const std::vector<std::pair<const char*, UriScheme*>>& schemes);

}  // namespace kestrane
