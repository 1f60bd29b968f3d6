// The root certificates that TLS connections of the host are verified against: the build
// machine's bundle, compiled into the executable (the system store is never read at run time).
#pragma once

#include <string_view>

extern "C" {
extern const char kestrane_ca_bundle_begin[];
extern const char kestrane_ca_bundle_end[];
}

namespace kestrane {

// PEM text of the built-in root certificates.
inline std::string_view embedded_ca_bundle() {
    return {kestrane_ca_bundle_begin,
            static_cast<std::size_t>(kestrane_ca_bundle_end - kestrane_ca_bundle_begin)};
}

}  // namespace kestrane
