// Times serving the page's main script (the largest script of the embedded table) through the
// serving algorithm: lookup, brotli decompression and MIME choice, as a request does it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "framework/asset_serving.hpp"
#include "framework/asset_table.hpp"

int main() {
    using namespace kestrane;
    AssetTable table = embedded_asset_table();
    std::string key;
    std::size_t best = 0;
    for (const auto& [k, blob] : table.list()) {
        if (k.ends_with(".js") && blob.size() > best) {
            best = blob.size();
            key = std::string(k);
        }
    }
    if (key.empty()) key = "/index.html";
    AssetLookup lookup = [&](std::string_view k) { return table.get(k); };
    auto once = serve_asset(lookup, key);
    if (!once) return 1;
    const int rounds = 50;
    auto start = std::chrono::steady_clock::now();
    std::size_t total = 0;
    for (int i = 0; i < rounds; ++i) total += serve_asset(lookup, key)->bytes.size();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
        rounds;
    std::printf("serve %s: %zu bytes (stored %zu) in %.3f ms per request (%s)\n", key.c_str(),
                once->bytes.size(), best, ms, once->mime.c_str());
    return total == 0;
}
