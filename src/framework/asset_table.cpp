/*
 * Serves the embedded assets. find binary-searches the sorted entries, and get decompresses the
 * matching brotli stream afresh on each call. list exposes the streams still compressed, and
 * script_hashes joins the table-wide hashes with a page's own. The table holds only a span over
 * its entries, so they must outlive it.
 */
#include "framework/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace kestrane {

namespace {

// Decodes a whole brotli stream; nothing when it is not a valid, complete stream.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream);

}  // namespace

const AssetEntry* AssetTable::find(std::string_view key) const {
    // lower_bound gives the first key not less than the one sought, which is right only because
    // the entries are sorted bytewise; an exact match must still be checked.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const AssetEntry& e, std::string_view k) { return e.key < k; });
    if (it == entries_.end() || it->key != key) {
        return nullptr;
    }
    return &*it;
}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
    const AssetEntry* entry = find(key);
    if (entry == nullptr) {
        return std::nullopt;
    }
    // Nothing is cached, and a corrupt stream yields nothing, just as an unknown key does.
    return brotli_decompress({entry->data, entry->size});
}

std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> AssetTable::list() const {
    std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) {
        out.emplace_back(e.key, std::span<const std::uint8_t>(e.data, e.size));
    }
    return out;
}

std::vector<std::string> AssetTable::script_hashes(std::string_view page_key) const {
    // The table-wide hashes come first, then any for page_key; an unknown page adds none.
    std::vector<std::string> out = script_hashes_;
    if (auto it = page_script_hashes_.find(std::string(page_key));
        it != page_script_hashes_.end()) {
        out.insert(out.end(), it->second.begin(), it->second.end());
    }
    return out;
}

namespace {

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    // The reservation only guesses the size, and the vector grows past it as needed.
    out.reserve(stream.size() * 3 + 64);
    const std::uint8_t* next_in = stream.data();
    std::size_t avail_in = stream.size();
    std::uint8_t buffer[64 * 1024];
    while (true) {
        std::uint8_t* next_out = buffer;
        std::size_t avail_out = sizeof buffer;
        BrotliDecoderResult result = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in,
                                                                   &avail_out, &next_out, nullptr);
        // Whatever the decoder wrote into the 64 KiB buffer is appended before the result is read.
        // NEEDS_MORE_OUTPUT means the buffer filled, and another round drains it.
        out.insert(out.end(), buffer, next_out);
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                if (avail_in != 0) {
                    return std::nullopt;  // bytes after the end of the stream
                }
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                continue;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated stream
            case BROTLI_DECODER_RESULT_ERROR:
            default:
                return std::nullopt;
        }
    }
}

}  // namespace

}  // namespace kestrane
