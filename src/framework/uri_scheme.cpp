/*
 * Connects a UriScheme to WebKit. register_uri_scheme marks the scheme secure and CORS-enabled and
 * routes each request through on_request to the object's answer. The finish functions turn a
 * status, type, body and headers, or a not-found error, into the request's one reply.
 */
#include "framework/uri_scheme.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

namespace kestrane {

namespace {

std::string reason_phrase(int status) {
    // A null phrase becomes an empty string, so the c_str() passed on below always points at a
    // string.
    const char* phrase = soup_status_get_phrase(static_cast<guint>(status));
    return phrase ? phrase : "";
}

void on_request(WebKitURISchemeRequest* request, gpointer scheme) {
    static_cast<UriScheme*>(scheme)->answer(request);
}

}  // namespace

void register_uri_scheme(WebKitWebContext* context, const char* name, UriScheme& scheme) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, name);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name);
    // The scheme object goes in as user data with no destroy function, which is why it must
    // outlive the context.
    webkit_web_context_register_uri_scheme(context, name, &on_request, &scheme, nullptr);
}

void finish_request(WebKitURISchemeRequest* request, int status, const std::string& content_type,
                    const std::vector<std::uint8_t>& bytes,
                    const std::vector<std::pair<std::string, std::string>>& headers) {
    // g_bytes_new copies the body, so the vector need not live past this call.
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes.size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status),
                                          reason_phrase(status).c_str());
    if (!content_type.empty()) {
        webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    }
    if (!headers.empty()) {
        // A header map replaces the response's headers whole: it carries the type as well.
        SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        if (!content_type.empty()) {
            soup_message_headers_append(soup_headers, "Content-Type", content_type.c_str());
        }
        for (const auto& [name, value] : headers) {
            soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
        }
        // The response takes ownership of the headers.
        webkit_uri_scheme_response_set_http_headers(response, soup_headers);
    }
    // After the request is finished, the local references to the response, the stream and the
    // bytes are released.
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(data);
}

void finish_not_found(WebKitURISchemeRequest* request, const char* text) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

}  // namespace kestrane
