// The page's origin, kestrane://localhost/: every request is answered from the embedded
// asset table (serve_asset), anything for another host fails as not found.
#pragma once

#include "framework/asset_table.hpp"
#include "framework/uri_scheme.hpp"

namespace kestrane {

class AssetScheme : public UriScheme {
  public:
    explicit AssetScheme(const AssetTable& assets) : assets_(assets) {}
    void answer(WebKitURISchemeRequest* request) override;

  private:
    const AssetTable& assets_;
};

}  // namespace kestrane
