// The host's own command `http_get_json`: one HTTP GET whose body is answered as a JSON value.
//
// The dispatcher starts it with http_get_json_async, which answers the page from the network
// thread. Every failure comes back as a CallError whose text the page shows or logs.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "framework/page_call.hpp"

namespace kestrane {

// Reads `url` from the call's arguments, fetches it and parses the body, answering through
// `reply` (exactly once) from the network thread, where the transfers of every call run side
// by side: no call waits for another. The limit covers the whole exchange: name resolution,
// connecting, TLS, every redirect and reading the body.
void http_get_json_async(PageCall call, Reply reply,
                         std::chrono::milliseconds total_limit = std::chrono::seconds(30));

// The same, waiting for the answer (never call it on the network thread).
CallResult http_get_json(const PageCall& call,
                         std::chrono::milliseconds total_limit = std::chrono::seconds(30));

// What libcurl reported for a request that produced no usable response head.
struct SendFailure {
    CURLcode code = CURLE_OK;
    long os_errno = 0;            // CURLINFO_OS_ERRNO
    long proxy_connect_code = 0;  // CURLINFO_HTTP_CONNECTCODE: the proxy's answer to CONNECT
    std::string url;              // the address being requested
    // Whether the connection, with TLS and any proxy tunnel, was up when it failed.
    bool connected = true;
};

// "NETWORK_TIMEOUT" for any time-out, "NETWORK_ERROR" for a failure while connecting (name
// resolution, the socket, TLS, the proxy), else "error sending request for url (<url>)".
std::string map_network_error(const SendFailure& failure);

// Parses a response body as exactly one JSON value: whitespace (blank, tab, line feed, carriage
// return) around it is allowed; a byte-order mark, anything after the value, an empty body,
// nesting deeper than 128 levels or a number out of range is not. nullopt when it fails.
std::optional<nlohmann::json> parse_json_body(std::string_view body);

}  // namespace kestrane
