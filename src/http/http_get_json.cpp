#include "http/http_get_json.hpp"

#include <atomic>
#include <cerrno>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <variant>

#include "framework/threads.hpp"
#include "http/ca_bundle.hpp"
#include "http/error_texts.hpp"
#include "http/network_loop.hpp"
#include "http/proxy_settings.hpp"
#include "http/request_address.hpp"
#include "text/ascii.hpp"

namespace kestrane {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxRedirects = 10;
constexpr std::size_t kMaxDepth = 128;

const std::string kArgsPrefix = "invalid args `url` for command `http_get_json`: ";
const std::string kDecodeError = "error decoding response body";

// One libcurl easy handle with this command's fixed settings; dropped at the end of the call.
class HttpClient {
  public:
    explicit HttpClient(CURL* handle) : handle_(handle) {}
    CURL* get() const { return handle_.get(); }

  private:
    struct Cleanup {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };
    std::unique_ptr<CURL, Cleanup> handle_;
};

// serde-style description of a JSON value that is not of the expected type.
std::string describe_unexpected(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::boolean:
            return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "integer `" + value.dump() + "`";
        case nlohmann::json::value_t::number_float:
            return "floating point `" + value.dump() + "`";
        case nlohmann::json::value_t::array:
            return "sequence";
        case nlohmann::json::value_t::object:
            return "map";
        case nlohmann::json::value_t::binary:
            return "byte array";
        default:
            return "null";
    }
}

// The `url` argument, or the argument-check failure.
std::variant<std::string, CallError> read_url_argument(const PageCall& call) {
    if (call.body_kind == PageCall::BodyKind::raw) {
        return CallError{kArgsPrefix +
                         "command http_get_json expected a value for key url but the IPC call "
                         "used a bytes payload"};
    }
    if (!call.args.is_object() || !call.args.contains("url")) {
        return CallError{kArgsPrefix + "command http_get_json missing required key url"};
    }
    const auto& url = call.args.at("url");
    if (!url.is_string()) {
        return CallError{kArgsPrefix + "invalid type: " + describe_unexpected(url) +
                         ", expected a string"};
    }
    return url.get<std::string>();
}

// ---------------------------------------------------------------------------------------------
// One request

bool is_redirect_status(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What the callbacks saw of one request.
struct Exchange {
    CURL* handle = nullptr;
    std::string location;       // the current response's first Location header
    bool body_started = false;  // a 2xx head arrived: what follows is the body
    bool redirect = false;      // a redirect head arrived (transfer stopped there)
    long refused_status = 0;    // a non-2xx final head arrived (transfer stopped there)
    std::string body;
};

std::size_t read_header_line(Exchange& exchange, char* data, std::size_t length) {
    // Trailers of a chunked body come through here as well; they are of no interest.
    if (exchange.body_started)
        return length;
    std::string_view line(data, length);

    if (line.starts_with("HTTP/")) {
        exchange.location.clear();
        return length;
    }
    if (starts_with_ascii_nocase(line, "location:")) {
        if (exchange.location.empty()) {
            std::string_view value = line.substr(9);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            while (!value.empty() && is_c0_or_space(value.back())) value.remove_suffix(1);
            exchange.location = std::string(value);
        }
        return length;
    }
    if (line != "\r\n" && line != "\n")
        return length;

    // The end of a head: decide from its status whether the body is wanted.
    long status = 0;
    curl_easy_getinfo(exchange.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200)
        return length;  // an interim response
    if (status >= 200 && status <= 299) {
        exchange.body_started = true;
        return length;
    }
    if (is_redirect_status(status) && !exchange.location.empty()) {
        exchange.redirect = true;
    } else {
        exchange.refused_status = status;
    }
    return 0;  // stops the transfer: this body is never read
}

// No exception may cross libcurl's frames.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    try {
        return read_header_line(*static_cast<Exchange*>(user), data, size * count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    try {
        exchange.body.append(data, size * count);
    } catch (const std::bad_alloc&) {
        return 0;  // the transfer fails; the body could not be read
    }
    return size * count;
}

template <typename Value>
bool set_option(CURL* handle, CURLoption option, Value value) {
    return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// ---------------------------------------------------------------------------------------------

// A new client: GET over HTTP/1.1, Accept "*/*" and nothing else, no cookies, no content
// decoding, http and https only, TLS 1.2 or later against the built-in root certificates, and
// the total time limit. Redirects are followed by the caller, one request at a time. On failure,
// the error text for the page.
std::variant<HttpClient, std::string> build_http_client(std::chrono::milliseconds total_limit) {
    global_init();
    CURL* handle = curl_easy_init();
    if (!handle)
        return kBuilderError;
    HttpClient client(handle);

    const std::string_view roots = embedded_ca_bundle();
    curl_blob blob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_NOCOPY};
    const long tls =
        static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_DEFAULT);
    const bool ok =
        set_option(handle, CURLOPT_NOSIGNAL, 1L) &&
        set_option(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(total_limit.count())) &&
        set_option(handle, CURLOPT_HTTPGET, 1L) &&
        set_option(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) &&
        set_option(handle, CURLOPT_PROTOCOLS_STR, "http,https") &&
        set_option(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") &&
        // Redirects are followed one request at a time, so that each gets its own proxy.
        set_option(handle, CURLOPT_FOLLOWLOCATION, 0L) &&
        // The body is used as received: no Accept-Encoding is sent and nothing is undone.
        set_option(handle, CURLOPT_HTTP_CONTENT_DECODING, 0L) &&
        // Proxies are chosen per request; never from libcurl's own reading of the environment.
        set_option(handle, CURLOPT_PROXY, "") && set_option(handle, CURLOPT_NOPROXY, "") &&
        set_option(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) &&
        set_option(handle, CURLOPT_SSLVERSION, tls) &&
        set_option(handle, CURLOPT_PROXY_SSLVERSION, tls) &&
        set_option(handle, CURLOPT_SSL_VERIFYPEER, 1L) &&
        set_option(handle, CURLOPT_SSL_VERIFYHOST, 2L) &&
        set_option(handle, CURLOPT_CAINFO, static_cast<char*>(nullptr)) &&
        set_option(handle, CURLOPT_CAPATH, static_cast<char*>(nullptr)) &&
        set_option(handle, CURLOPT_CAINFO_BLOB, &blob) &&
        set_option(handle, CURLOPT_PROXY_CAINFO, static_cast<char*>(nullptr)) &&
        set_option(handle, CURLOPT_PROXY_CAPATH, static_cast<char*>(nullptr)) &&
        set_option(handle, CURLOPT_PROXY_CAINFO_BLOB, &blob) &&
        set_option(handle, CURLOPT_HEADERFUNCTION, &on_header) &&
        set_option(handle, CURLOPT_WRITEFUNCTION, &on_body);
    if (!ok)
        return kBuilderError;
    return client;
}

}  // namespace

std::string map_network_error(const SendFailure& failure) {
    const CURLcode code = failure.code;
    const bool system_timeout =
        failure.os_errno == ETIMEDOUT &&
        (code == CURLE_COULDNT_CONNECT || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR);
    if (code == CURLE_OPERATION_TIMEDOUT || system_timeout)
        return "NETWORK_TIMEOUT";

    bool connecting = !failure.connected;
    if (failure.proxy_connect_code != 0 &&
        (failure.proxy_connect_code < 200 || failure.proxy_connect_code > 299)) {
        connecting = true;  // the proxy refused the tunnel
    }
    switch (code) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_PROXY:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_CLIENTCERT:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_USE_SSL_FAILED:
            connecting = true;
            break;
        default:
            break;
    }
    if (connecting)
        return "NETWORK_ERROR";
    return with_url("error sending request", failure.url);
}

std::optional<nlohmann::json> parse_json_body(std::string_view body) {
    if (body.starts_with("\xEF\xBB\xBF"))
        return std::nullopt;
    // The reader stops at a NUL byte as if the input ended there; JSON has no place for one.
    if (body.find('\0') != std::string_view::npos)
        return std::nullopt;

    // The reader accepts any depth; bound it first (brackets inside strings do not count).
    std::size_t depth = 0;
    bool in_string = false, escaped = false;
    for (char c : body) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return std::nullopt;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }

    // Strict: one value, then only whitespace. Comments are not JSON.
    nlohmann::json value = nlohmann::json::parse(body.begin(), body.end(), nullptr,
                                                 /*allow_exceptions=*/false,
                                                 /*ignore_comments=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

namespace {

// One call in flight on the network thread: its client, the address being requested and the
// redirects followed so far. Each request of the call is one transfer of the network loop.
struct GetJsonCall {
    HttpClient client;
    Target target;
    Clock::time_point deadline;
    bool cgi = false;
    InternetSettings settings;
    int redirects = 0;
    Exchange exchange;
    Reply reply;
};

void send_request(std::shared_ptr<GetJsonCall> call);

// What the ended transfer of the current request means for the call.
void on_request_done(std::shared_ptr<GetJsonCall> call, CURLcode code) {
    const Exchange& exchange = call->exchange;
    CURL* handle = call->client.get();
    if (exchange.refused_status != 0) {
        call->reply(call_error("HTTP_" + std::to_string(exchange.refused_status)));
        return;
    }
    if (exchange.redirect) {
        auto next = resolve_redirect(call->target, exchange.location);
        if (call->redirects >= kMaxRedirects || !next) {
            call->reply(call_error(with_url("error following redirect", call->target.url)));
            return;
        }
        call->target = std::move(*next);
        ++call->redirects;
        send_request(std::move(call));
        return;
    }
    if (exchange.body_started) {
        if (code != CURLE_OK) {
            call->reply(call_error(kDecodeError));
            return;
        }
        auto value = parse_json_body(exchange.body);
        call->reply(value ? call_ok(std::move(*value)) : call_error(kDecodeError));
        return;
    }

    SendFailure failure;
    failure.code = code;
    failure.url = call->target.url;
    curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &failure.os_errno);
    curl_easy_getinfo(handle, CURLINFO_HTTP_CONNECTCODE, &failure.proxy_connect_code);
    if (call->target.scheme == "https") {
        // Until the TLS handshake (and any proxy tunnel before it) is done, the request is
        // still connecting.
        curl_off_t tls_done = 0;
        curl_easy_getinfo(handle, CURLINFO_APPCONNECT_TIME_T, &tls_done);
        failure.connected = tls_done > 0;
    }
    call->reply(call_error(map_network_error(failure)));
}

// Sends the request for the call's current address, within what is left of its time.
void send_request(std::shared_ptr<GetJsonCall> call) {
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(call->deadline - Clock::now());
    if (remaining.count() <= 0) {
        call->reply(call_error("NETWORK_TIMEOUT"));
        return;
    }
    call->exchange = Exchange{};
    call->exchange.handle = call->client.get();
    CURL* handle = call->client.get();
    const Target& target = call->target;
    const std::string proxy =
        call->cgi ? std::string()
                  : choose_proxy(target.scheme, target.host, process_env, call->settings);
    if (!set_option(handle, CURLOPT_URL, target.url.c_str()) ||
        !set_option(handle, CURLOPT_PROXY, proxy.c_str()) ||
        !set_option(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count())) ||
        !set_option(handle, CURLOPT_HEADERDATA, &call->exchange) ||
        !set_option(handle, CURLOPT_WRITEDATA, &call->exchange)) {
        call->reply(call_error(with_url("error sending request", target.url)));
        return;
    }
    NetworkLoop::instance().start(
        handle, [call](CURLcode code) mutable { on_request_done(std::move(call), code); });
}

// Checks the argument and the address, then sends the first request; on the network thread.
void begin_call(const PageCall& page_call, std::chrono::milliseconds total_limit, Reply reply) {
    auto argument = read_url_argument(page_call);
    if (auto* error = std::get_if<CallError>(&argument)) {
        reply(CallResult{*error});
        return;
    }
    auto built = build_http_client(total_limit);
    if (auto* error = std::get_if<std::string>(&built)) {
        reply(call_error(*error));
        return;
    }
    auto parsed = parse_address(std::get<std::string>(argument));
    if (auto* error = std::get_if<std::string>(&parsed)) {
        reply(call_error(*error));
        return;
    }
    const bool cgi = process_env("REQUEST_METHOD").has_value();
    auto call = std::make_shared<GetJsonCall>(GetJsonCall{
        std::move(std::get<HttpClient>(built)), std::move(std::get<Target>(parsed)),
        Clock::now() + total_limit, cgi, cgi ? InternetSettings{} : read_internet_settings(), 0,
        Exchange{}, std::move(reply)});
    send_request(std::move(call));
}

}  // namespace

void http_get_json_async(PageCall call, Reply reply, std::chrono::milliseconds total_limit) {
    global_init();
    NetworkLoop::instance().post(
        [call = std::move(call), reply = std::move(reply), total_limit]() mutable {
            // Exactly one answer, whatever happens on the way.
            auto answered = std::make_shared<std::atomic<bool>>(false);
            Reply once = [answered, reply](CallResult result) {
                if (!answered->exchange(true))
                    reply(std::move(result));
            };
            const CallResult failed = result_of([&]() -> CallResult {
                begin_call(call, total_limit, once);
                return call_ok();
            });
            if (std::holds_alternative<CallError>(failed))
                once(failed);
        });
}

CallResult http_get_json(const PageCall& call, std::chrono::milliseconds total_limit) {
    auto answer = std::make_shared<std::promise<CallResult>>();
    std::future<CallResult> future = answer->get_future();
    http_get_json_async(
        call, [answer](CallResult result) { answer->set_value(std::move(result)); }, total_limit);
    return future.get();
}

}  // namespace kestrane
