/*
 * Serves the ipc scheme for the web view. answer() gathers a request's method, URI, headers and
 * the address of the calling page into an IpcRequest, and answers a preflight at once. Otherwise
 * receive_ipc_request checks the headers and only then pulls the body through a reader. A refusal
 * is finished on the spot, and an accepted call goes to route_call with a Reply from reply_for.
 * That Reply may be called from any thread: it marks the call answered the first time and posts
 * the answer to the main thread, and a PendingCall dropped unanswered posts a 500 instead.
 */
#include "framework/ipc_scheme.hpp"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>

#include "framework/threads.hpp"

namespace kestrane {

namespace {

void finish_with_answer(WebKitURISchemeRequest* request, const IpcAnswer& answer) {
    finish_request(request, answer.status, answer.content_type, answer.body, answer.headers);
}

// One page call in flight: answered exactly once, on the main thread, from wherever the Reply
// is called. A call that is dropped without an answer is rejected rather than left hanging.
struct PendingCall {
    explicit PendingCall(WebKitURISchemeRequest* r)
        : request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(r))) {}
    // The Reply and the lambda it posts both hold this object, so the destructor runs only once
    // the answer has been finished or the Reply is gone, and the unref it posts comes after any
    // answer.
    ~PendingCall() {
        WebKitURISchemeRequest* r = request;
        const bool done = answered.load();
        run_on_main_thread([r, done] {
            if (!done) {
                finish_with_answer(r, refusal_answer(500, "the call was dropped unanswered"));
            }
            g_object_unref(r);
        });
    }
    WebKitURISchemeRequest* request;
    std::atomic<bool> answered{false};
};

Reply reply_for(WebKitURISchemeRequest* request) {
    auto pending = std::make_shared<PendingCall>(request);
    return [pending](CallResult result) {
        // exchange returns the old flag, so only the first call of this Reply answers; later
        // calls, from any thread, do nothing.
        if (pending->answered.exchange(true))
            return;
        IpcAnswer answer = answer_for(result);
        run_on_main_thread([pending, answer = std::move(answer)] {
            finish_with_answer(pending->request, answer);
        });
    };
}

std::string current_uri(WebKitWebView* view) {
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    return uri ? uri : "";
}

}  // namespace

void IpcScheme::answer(WebKitURISchemeRequest* request) {
    IpcRequest ipc;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    ipc.method = method ? method : "GET";
    ipc.uri = webkit_uri_scheme_request_get_uri(request);
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        soup_message_headers_foreach(
            headers,
            [](const char* name, const char* value, gpointer out) {
                static_cast<std::map<std::string, std::string>*>(out)->emplace(name, value);
            },
            &ipc.headers);
    }
    ipc.webview_uri = current_uri(webkit_uri_scheme_request_get_web_view(request));

    if (auto preflight = preflight_answer(ipc)) {
        finish_with_answer(request, *preflight);
        return;
    }
    // The headers decide first; the body is read only for a call that may be taken.
    GInputStream* stream = nullptr;
    // The stream is fetched on the first read only, so a request refused by its headers never
    // opens its body. 0 ends a body that is absent, and -1 reports a read error, which
    // read_call_body also takes as the end.
    const BodyReader read = [&](std::uint8_t* buffer, std::size_t size) -> std::ptrdiff_t {
        if (stream == nullptr)
            stream = webkit_uri_scheme_request_get_http_body(request);
        if (stream == nullptr)
            return 0;
        gsize count = 0;
        GError* error = nullptr;
        if (!g_input_stream_read_all(stream, buffer, size, &count, nullptr, &error)) {
            g_clear_error(&error);
            return -1;
        }
        return static_cast<std::ptrdiff_t>(count);
    };
    auto parsed = receive_ipc_request(std::move(ipc), read, call_key_);
    if (stream != nullptr)
        g_object_unref(stream);
    if (auto* refusal = std::get_if<IpcAnswer>(&parsed)) {
        finish_with_answer(request, *refusal);
        return;
    }
    route_call(router_, std::move(std::get<PageCall>(parsed)), reply_for(request));
}

}  // namespace kestrane
