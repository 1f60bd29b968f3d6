// Serving one URI scheme of the web context: WebKit hands each request of the scheme to its
// UriScheme, which answers it (now, or later on the main thread) exactly once.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _WebKitWebContext WebKitWebContext;

namespace kestrane {

class UriScheme {
  public:
    virtual ~UriScheme() = default;

    // Answers `request`. Called on the main thread.
    virtual void answer(WebKitURISchemeRequest* request) = 0;
};

// Registers `scheme` for the scheme `name` of `context`, as a secure, CORS-enabled scheme.
// `scheme` must outlive the context.
void register_uri_scheme(WebKitWebContext* context, const char* name, UriScheme& scheme);

// Answers `request` with `bytes` (copied), the given status, type and further headers.
void finish_request(WebKitURISchemeRequest* request, int status, const std::string& content_type,
                    const std::vector<std::uint8_t>& bytes,
                    const std::vector<std::pair<std::string, std::string>>& headers);

// Fails `request` as "not found" with `text`.
void finish_not_found(WebKitURISchemeRequest* request, const char* text);

}  // namespace kestrane
