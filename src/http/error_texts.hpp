// Error texts of `http_get_json` that more than one of its parts gives.
#pragma once

#include <string>
#include <string_view>

namespace kestrane {

// A client that cannot be built, or an address that cannot be requested.
inline const std::string kBuilderError = "builder error";

// `kind` with the address it is about: "<kind> for url (<url>)".
inline std::string with_url(std::string_view kind, std::string_view url) {
    return std::string(kind) + " for url (" + std::string(url) + ")";
}

}  // namespace kestrane
