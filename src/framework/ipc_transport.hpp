// The page-call transport: the page's invoke() sends
//   POST ipc://localhost/<percent-encoded command id>
// with the run's call key in the `Kestrane-Call-Key` header and either a JSON argument object
// (Content-Type application/json) or raw bytes (application/octet-stream) as the body.
//
// Everything here is pure (strings and bytes in, an answer out) so it tests without a display;
// the GTK side only copies a WebKit request into an IpcRequest and an IpcAnswer back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "framework/page_call.hpp"
#include "framework/service.hpp"

namespace kestrane {

struct PermissionSet;

inline constexpr std::string_view kLocalOrigin = "kestrane://localhost";

struct IpcRequest {
    std::string method;
    std::string uri;                             // "ipc://localhost/plugin%3Adialog%7Cmessage"
    std::map<std::string, std::string> headers;  // as received; names compared without case
    std::vector<std::uint8_t> body;
    std::string webview_uri;  // the document the calling web view shows
};

struct IpcAnswer {
    int status = 200;
    std::string content_type;
    std::vector<std::uint8_t> body;
    std::vector<std::pair<std::string, std::string>> headers;  // CORS headers and the like
};

// True for a document served from the host's own origin.
bool is_local_document(std::string_view uri);

// The answer to a CORS preflight (OPTIONS) request, or nothing when `request` is no preflight.
std::optional<IpcAnswer> preflight_answer(const IpcRequest& request);

// The most a call's body may hold: the largest files the page writes (PDF reports with their
// images, project files) are a few MiB, and a body is held in memory while it is handled.
inline constexpr std::size_t kMaxCallBody = std::size_t{64} << 20;

// Fills `buffer` with up to `size` bytes of the body; 0 at its end, negative when it broke.
using BodyReader = std::function<std::ptrdiff_t(std::uint8_t* buffer, std::size_t size)>;

// A request whose body is still to be read: the header checks first, then the body (read only
// when they pass, and refused past `limit`), then parse_ipc_request.
std::variant<PageCall, IpcAnswer> receive_ipc_request(IpcRequest request, const BodyReader& read,
                                                      std::string_view call_key,
                                                      std::size_t limit = kMaxCallBody);

// A request turned into a call, or the refusal to send back (the header refusals, a body that
// is not the JSON it claims to be).
std::variant<PageCall, IpcAnswer> parse_ipc_request(IpcRequest request, std::string_view call_key);

// A rejection answer: the page's invoke rejects with exactly `text`.
IpcAnswer refusal_answer(int status, std::string_view text);

// The answer for a call's result: 200 with JSON or raw bytes, 500 text/plain for an error.
IpcAnswer answer_for(const CallResult& result);

// Where a parsed call goes: a "plugin:" command through the permission set to its service,
// any other name to the host's command dispatcher.
struct CallRouter {
    const PermissionSet* permissions = nullptr;
    std::function<Service*(std::string_view name)> find_service;
    std::function<bool(PageCall& call, Reply& reply)> dispatcher;
};

// Hands `call` on; every refusal is answered through `reply` at once.
void route_call(const CallRouter& router, PageCall call, Reply reply);

}  // namespace kestrane
