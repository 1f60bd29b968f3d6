/*
 * Answers the web view's requests for the page's origin. A request that is_local_document rejects
 * fails as "unknown host". Otherwise the text after kLocalOrigin goes to serve_asset, which looks
 * keys up in the asset table, and a miss fails as "not found".
 */
#include "framework/asset_scheme.hpp"

#include <webkit2/webkit2.h>

#include <string_view>

#include "framework/asset_serving.hpp"
#include "framework/ipc_transport.hpp"

namespace kestrane {

void AssetScheme::answer(WebKitURISchemeRequest* request) {
    std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    if (!is_local_document(uri)) {
        finish_not_found(request, "unknown host");
        return;
    }
    std::string_view path = uri.substr(kLocalOrigin.size());
    // Query and fragment are cut first, so "guide?tab=2#top" looks up the same asset as "guide".
    path = path.substr(0, path.find_first_of("?#"));
    auto served = serve_asset([&](std::string_view key) { return assets_.get(key); }, path);
    if (!served) {
        finish_not_found(request, "not found");
        return;
    }
    finish_request(request, 200, content_type_header(served->mime), served->bytes, {});
}

}  // namespace kestrane
