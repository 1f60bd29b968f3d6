// One call from the page to the host, and its answer.
//
// The transport (the ipc scheme handler) turns a page request into a PageCall; whoever takes the
// call answers it exactly once through its Reply, from any thread: the framework carries the
// answer back to the main thread before it reaches the web view.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "framework/window_label.hpp"

namespace kestrane {

struct PageCall {
    enum class BodyKind { json, raw };

    // "http_get_json", or a service command "plugin:<service>|<command>".
    std::string command;
    BodyKind body_kind = BodyKind::json;
    // The argument object when body_kind is json (an empty object when the page sent none).
    nlohmann::json args = nlohmann::json::object();
    // The raw body when body_kind is raw (the file writes).
    std::vector<std::uint8_t> raw;
    // Request headers, names in lower case (the file writes carry `path` and `options`).
    std::map<std::string, std::string> headers;
    // Who is calling: the window label and the origin of the calling document.
    std::string window_label = kMainWindowLabel;
    std::string origin;
};

// A rejection: the page's invoke rejects with exactly this text.
struct CallError {
    std::string text;
};

// A JSON value, raw bytes (a text-file read), or a rejection.
using CallResult = std::variant<nlohmann::json, std::vector<std::uint8_t>, CallError>;

using Reply = std::function<void(CallResult)>;

inline CallResult call_ok(nlohmann::json value = nullptr) {
    return CallResult{std::move(value)};
}
inline CallResult call_bytes(std::vector<std::uint8_t> bytes) {
    return CallResult{std::move(bytes)};
}
inline CallResult call_error(std::string text) {
    return CallResult{CallError{std::move(text)}};
}

}  // namespace kestrane
