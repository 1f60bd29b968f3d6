/*
 * Makes and checks the per-run call key. new_call_key draws 16 bytes from getrandom and
 * Z85-encodes them as 20 characters; call_key_matches compares keys without stopping at the first
 * difference.
 */
#include "framework/call_key.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace kestrane {

namespace {
constexpr std::string_view kZ85Alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
}

std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        // Each group of four bytes is read big-endian and written as five base-85 digits, most
        // significant first.
        std::uint32_t value = (std::uint32_t{bytes[i]} << 24) |
                              (std::uint32_t{bytes[i + 1]} << 16) |
                              (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
        char chunk[5];
        for (int k = 4; k >= 0; --k) {
            chunk[k] = kZ85Alphabet[value % 85];
            value /= 85;
        }
        out.append(chunk, 5);
    }
    return out;
}

std::string new_call_key() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may fill fewer bytes than asked, so the loop resumes where it stopped. An
        // interrupted call is retried; any other error throws.
        ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(n);
    }
    // 16 is a multiple of 4, so the encoding always succeeds here.
    return *z85_encode(bytes);
}

bool call_key_matches(std::string_view presented, std::string_view expected) {
    // The length of the key is no secret (always 20); the contents are compared without an
    // early exit so the time taken does not tell how many leading characters were right.
    if (presented.size() != expected.size() || expected.empty()) {
        return false;
    }
    // Any differing bit leaves diff non-zero.
    volatile unsigned char diff = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        diff = diff | static_cast<unsigned char>(presented[i] ^ expected[i]);
    }
    return diff == 0;
}

}  // namespace kestrane
