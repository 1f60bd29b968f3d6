/*
 * Turns a raw ipc request into a PageCall or a refusal, and a call's result back into an HTTP
 * answer. receive_ipc_request checks the method, call key, origin, calling document and declared
 * length through header_refusal before it reads any body. It caps the body as it reads, then hands
 * it to parse_ipc_request, which takes the command from the path and the arguments from the body
 * according to its content type. route_call sends plain commands to the host's dispatcher, and
 * sends plugin: commands to the named service once permissions allow them. Every answer, whether
 * refusal or success, carries the same CORS and no-store headers.
 */
#include "framework/ipc_transport.hpp"

#include <charconv>

#include "framework/call_key.hpp"
#include "framework/window_label.hpp"
#include "permissions/permission_set.hpp"
#include "text/ascii.hpp"
#include "text/uri_text.hpp"

namespace kestrane {

namespace {

constexpr std::string_view kIpcPrefix = "ipc://localhost/";
constexpr std::string_view kCallKeyHeader = "kestrane-call-key";

// Names are lowered so lookups ignore case. Names that differ only in case collapse into one
// entry, which keeps the value of the name that comes later in the input map's order.
std::map<std::string, std::string> lower_case_names(const std::map<std::string, std::string>& in) {
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : in) {
        out[ascii_lower(name)] = value;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> cors_headers() {
    return {{"Access-Control-Allow-Origin", std::string(kLocalOrigin)},
            {"Vary", "Origin"},
            {"Cache-Control", "no-store"}};
}

std::string not_found(std::string_view name) {
    return "Command " + std::string(name) + " not found";
}

// True for the host's own origin, "kestrane://localhost".
bool is_local_origin(std::string_view origin) {
    return origin == kLocalOrigin;
}

}  // namespace

bool is_local_document(std::string_view uri) {
    if (!uri.starts_with(kLocalOrigin))
        return false;
    std::string_view rest = uri.substr(kLocalOrigin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

IpcAnswer refusal_answer(int status, std::string_view text) {
    IpcAnswer answer;
    answer.status = status;
    answer.content_type = "text/plain;charset=utf-8";
    answer.body.assign(text.begin(), text.end());
    answer.headers = cors_headers();
    return answer;
}

std::optional<IpcAnswer> preflight_answer(const IpcRequest& request) {
    if (request.method != "OPTIONS")
        return std::nullopt;
    // A preflight with no Origin header is answered as if it came from the local origin.
    const auto headers = lower_case_names(request.headers);
    auto origin = headers.find("origin");
    if (origin != headers.end() && !is_local_origin(origin->second)) {
        return refusal_answer(403, "refused: caller outside the local origin");
    }
    IpcAnswer answer;
    answer.status = 204;
    answer.content_type = "text/plain;charset=utf-8";
    answer.headers = cors_headers();
    answer.headers.emplace_back("Access-Control-Allow-Methods", "POST");
    // Echo the requested header names: the page's file writes send headers of their own.
    auto requested = headers.find("access-control-request-headers");
    answer.headers.emplace_back("Access-Control-Allow-Headers",
                                requested != headers.end() ? requested->second : std::string("*"));
    answer.headers.emplace_back("Access-Control-Max-Age", "600");
    return answer;
}

namespace {

// The 413 refusal of a body over kMaxCallBody.
IpcAnswer body_too_large_answer() {
    return refusal_answer(413, "refused: the call's body is larger than 64 MiB");
}

// The refusal for a request decided from its method, headers and calling document alone, so
// before any of its body is read: wrong method, no or wrong call key, a caller outside the
// local origin, a Content-Length over kMaxCallBody. Nothing when the request may be read.
std::optional<IpcAnswer> header_refusal(const IpcRequest& request, std::string_view call_key) {
    if (request.method != "POST") {
        return refusal_answer(405, "refused: page calls must use POST");
    }
    const auto headers = lower_case_names(request.headers);

    auto key = headers.find(std::string(kCallKeyHeader));
    if (key == headers.end()) {
        return refusal_answer(403, "refused: the call carries no call key");
    }
    if (!call_key_matches(key->second, call_key)) {
        return refusal_answer(403, "refused: wrong call key");
    }
    if (auto it = headers.find("origin"); it != headers.end() && !is_local_origin(it->second)) {
        return refusal_answer(403, "refused: caller outside the local origin");
    }
    // The Origin header, when present, and the address of the document in the web view must both
    // be local. The address is checked even when the header is missing.
    if (!is_local_document(request.webview_uri)) {
        return refusal_answer(403, "refused: caller outside the local origin");
    }
    if (auto it = headers.find("content-length"); it != headers.end()) {
        std::uint64_t length = 0;
        const std::string& text = it->second;
        // A length too large for 64 bits, or one that parses in full and exceeds kMaxCallBody,
        // gets 413. A value with trailing text or no digits is not refused here, and the limit
        // still applies while reading.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
        if (error == std::errc::result_out_of_range ||
            (error == std::errc() && end == text.data() + text.size() && length > kMaxCallBody)) {
            return body_too_large_answer();
        }
    }
    return std::nullopt;
}

// The body read through `read`, or nothing as soon as it holds more than `limit` bytes.
std::optional<std::vector<std::uint8_t>> read_call_body(const BodyReader& read, std::size_t limit) {
    std::vector<std::uint8_t> body;
    std::uint8_t buffer[64 * 1024];
    // Each read asks for up to 64 KiB, and the limit is checked before appending. With a limit of
    // 100, reads of 64 and then 64 reach 128 and give nothing, while exactly 100 bytes is
    // accepted.
    for (;;) {
        const std::ptrdiff_t n = read(buffer, sizeof buffer);
        if (n <= 0)
            break;  // the end, or a broken stream: what came so far is the body
        if (body.size() + static_cast<std::size_t>(n) > limit)
            return std::nullopt;
        body.insert(body.end(), buffer, buffer + n);
    }
    return body;
}

}  // namespace

std::variant<PageCall, IpcAnswer> receive_ipc_request(IpcRequest request, const BodyReader& read,
                                                      std::string_view call_key,
                                                      std::size_t limit) {
    if (auto refusal = header_refusal(request, call_key))
        return std::move(*refusal);
    auto body = read_call_body(read, limit);
    if (!body)
        return body_too_large_answer();
    request.body = std::move(*body);
    return parse_ipc_request(std::move(request), call_key);
}

std::variant<PageCall, IpcAnswer> parse_ipc_request(IpcRequest request, std::string_view call_key) {
    if (auto refusal = header_refusal(request, call_key))
        return std::move(*refusal);
    auto headers = lower_case_names(request.headers);
    std::string origin = std::string(kLocalOrigin);

    if (!request.uri.starts_with(kIpcPrefix)) {
        return refusal_answer(400, "refused: not a page call");
    }
    std::string_view path = std::string_view(request.uri).substr(kIpcPrefix.size());
    path = path.substr(0, path.find_first_of("?#"));
    PageCall call;
    call.command = percent_decode(path);
    if (call.command.empty()) {
        return refusal_answer(400, "refused: the call names no command");
    }

    std::string content_type;
    if (auto it = headers.find("content-type"); it != headers.end()) {
        content_type = ascii_lower(it->second);
    }
    // An octet-stream body is kept raw even when it is empty. Any other empty body becomes an
    // empty JSON object. A JSON body is parsed without exceptions and refused with 400 when
    // invalid, and any other type is kept raw.
    if (content_type.starts_with("application/octet-stream")) {
        call.body_kind = PageCall::BodyKind::raw;
        call.raw = std::move(request.body);
    } else if (request.body.empty()) {
        call.body_kind = PageCall::BodyKind::json;
        call.args = nlohmann::json::object();
    } else if (content_type.starts_with("application/json")) {
        call.body_kind = PageCall::BodyKind::json;
        call.args = nlohmann::json::parse(request.body.begin(), request.body.end(), nullptr, false);
        if (call.args.is_discarded()) {
            return refusal_answer(400, "refused: the call's body is not valid JSON");
        }
    } else {
        call.body_kind = PageCall::BodyKind::raw;
        call.raw = std::move(request.body);
    }

    headers.erase(std::string(kCallKeyHeader));  // services never see the key
    call.headers = std::move(headers);
    // The window label and origin are fixed, not read from the request: every call counts as
    // coming from the main window at the local origin.
    call.window_label = kMainWindowLabel;
    call.origin = std::move(origin);
    return call;
}

// A CallError becomes a plain-text 500 with its text, and bytes are sent as octet-stream. JSON is
// dumped compactly, and invalid UTF-8 in its strings is replaced rather than thrown on.
IpcAnswer answer_for(const CallResult& result) {
    if (const auto* error = std::get_if<CallError>(&result)) {
        return refusal_answer(500, error->text);
    }
    IpcAnswer answer;
    answer.status = 200;
    answer.headers = cors_headers();
    if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&result)) {
        answer.content_type = "application/octet-stream";
        answer.body = *bytes;
    } else {
        const auto& value = std::get<nlohmann::json>(result);
        std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        answer.content_type = "application/json";
        answer.body.assign(text.begin(), text.end());
    }
    return answer;
}

void route_call(const CallRouter& router, PageCall call, Reply reply) {
    static constexpr std::string_view kPluginPrefix = "plugin:";
    // A command without the plugin: prefix goes to the dispatcher. When there is no dispatcher, or
    // it declines the command, the reply is not found.
    if (!call.command.starts_with(kPluginPrefix)) {
        const std::string name = call.command;
        if (!router.dispatcher || !router.dispatcher(call, reply)) {
            reply(call_error(not_found(name)));
        }
        return;
    }

    const std::string key = call.command;
    if (router.permissions == nullptr) {
        reply(call_error("Command " + key + " not allowed by ACL"));
        return;
    }
    AccessDecision decision = resolve_access(*router.permissions, key, call.window_label,
                                             call.window_label, is_local_origin(call.origin));
    if (!decision.allowed()) {
        reply(call_error(decision.refusal));
        return;
    }
    // The key splits at the first |, so "plugin:fs|read" gives service "fs" and command "read".
    // Without a |, the command is empty and the reply is "Command  not found", whatever the
    // service.
    std::string_view rest = std::string_view(key).substr(kPluginPrefix.size());
    const std::size_t bar = rest.find('|');
    const std::string service_name(rest.substr(0, bar));
    const std::string command(bar == std::string_view::npos ? std::string_view{}
                                                            : rest.substr(bar + 1));
    Service* service = router.find_service ? router.find_service(service_name) : nullptr;
    // A false from handle means the service does not take the command. The reply then names the
    // local copy of the command, since the call itself has been moved.
    if (service == nullptr || bar == std::string_view::npos ||
        !service->handle(command, std::move(call), reply)) {
        reply(call_error(not_found(command)));
    }
}

}  // namespace kestrane
