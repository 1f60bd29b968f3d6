// The per-run call key: every page call must present it.
//
// Drawn once when the application builder is created: 16 bytes from the kernel's random source,
// written as 20 characters of Z85 (the ZeroMQ Base-85 encoding).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrane {

// Z85-encodes `bytes`; the length must be a multiple of 4 (nullopt otherwise).
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

// A fresh call key (20 characters). Throws std::system_error when the random source fails.
std::string new_call_key();

// Compares a presented key with the run's key in time independent of where they differ.
bool call_key_matches(std::string_view presented, std::string_view expected);

}  // namespace kestrane
