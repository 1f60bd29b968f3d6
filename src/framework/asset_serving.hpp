// Serving the web view's requests for the local origin from the embedded asset table.
//
// Pure functions over strings and bytes, so they test without a display.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrane {

// Looks an asset key up; nothing when there is no such file (or it does not decompress).
using AssetLookup = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view key)>;

struct ServedAsset {
    std::string key;                  // the key that was found ("/index.html" for a fallback)
    std::vector<std::uint8_t> bytes;  // uncompressed file
    std::string mime;                 // chosen from the requested path and the bytes
};

// The serving algorithm: trailing slash, percent-decoding, the ".html", "/index.html" and
// "index.html" fallbacks. Nothing only when not even "index.html" is found.
std::optional<ServedAsset> serve_asset(const AssetLookup& lookup, std::string_view request_path);

// The MIME type for a requested path and the bytes answered for it.
std::string mime_type_for(std::string_view path, std::span<const std::uint8_t> bytes);

// The Content-Type header text: textual types carry ";charset=utf-8".
std::string content_type_header(std::string_view mime);

}  // namespace kestrane
