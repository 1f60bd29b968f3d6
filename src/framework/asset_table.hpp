// The embedded asset table: every file of the built page, brotli-compressed, keyed by its URL
// path ("/index.html", "/assets/index-….js").
//
// The build generates the entries (sorted by key) and links the compressed streams into the
// executable; lookups are a binary search over the sorted keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrane {

struct AssetEntry {
    std::string_view key;
    const std::uint8_t* data;  // brotli stream
    std::size_t size;
};

class AssetTable {
  public:
    AssetTable() = default;
    // `entries` must be sorted by key (bytewise); the table refers to them, it copies nothing.
    AssetTable(std::span<const AssetEntry> entries, std::vector<std::string> script_hashes)
        : entries_(entries), script_hashes_(std::move(script_hashes)) {}

    // Nothing to prepare: the data is static.
    void prepare() const {}

    // The decompressed file, or nothing when the key is unknown or its stream is corrupt.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

    // Every (key, compressed bytes) pair, in key order.
    std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> list() const;

    // The hashes of every script file, then the page's own inline-script hashes (none).
    std::vector<std::string> script_hashes(std::string_view page_key) const;

    std::size_t size() const { return entries_.size(); }

  private:
    const AssetEntry* find(std::string_view key) const;

    std::span<const AssetEntry> entries_;
    std::vector<std::string> script_hashes_;
    std::map<std::string, std::vector<std::string>> page_script_hashes_;  // empty
};

// The table generated from the page build and linked into this executable.
AssetTable embedded_asset_table();

}  // namespace kestrane
