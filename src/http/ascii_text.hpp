// Small ASCII text helpers of the HTTP client (addresses, header names and host names).
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace kestrane {

inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace kestrane
