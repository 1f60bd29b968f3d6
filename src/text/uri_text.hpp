// Text as it comes in addresses and headers: percent-escapes and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kestrane {

// Undoes %XX escapes once; a '%' not followed by two hex digits stays as it is. The result is
// the bytes as decoded, valid UTF-8 or not.
std::string percent_decode_bytes(std::string_view text);

// percent_decode_bytes, with every invalid UTF-8 sequence of the result replaced by U+FFFD.
std::string percent_decode(std::string_view text);

// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Replaces every invalid UTF-8 sequence of `bytes` by U+FFFD (one per maximal broken part).
std::string utf8_lossy(std::string_view bytes);

}  // namespace kestrane
