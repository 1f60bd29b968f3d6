// Build step: compresses every file of the page build with brotli and writes the embedded
// asset table — an assembly file that links the compressed streams in with .incbin, and a C++
// file with the entries sorted by key and the script hashes.
//
//   asset_table_gen <dist folder> <output folder>
//
// Compressed streams are cached by the SHA-256 of their input, so a rebuild compresses only the
// files that changed. Outputs are rewritten only when their text changes.
#include <brotli/encode.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// SHA-256 (FIPS 180-4).
std::array<std::uint8_t, 32> sha256(const std::string& data) {
    static const std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string msg = data;
    const std::uint64_t bit_length = static_cast<std::uint64_t>(data.size()) * 8;
    msg += static_cast<char>(0x80);
    while (msg.size() % 64 != 56) msg += '\0';
    for (int i = 7; i >= 0; --i) msg += static_cast<char>((bit_length >> (i * 8)) & 0xff);
    auto rotr = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    for (std::size_t off = 0; off < msg.size(); off += 64) {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i) {
            w[i] = (std::uint32_t(std::uint8_t(msg[off + i * 4])) << 24) |
                   (std::uint32_t(std::uint8_t(msg[off + i * 4 + 1])) << 16) |
                   (std::uint32_t(std::uint8_t(msg[off + i * 4 + 2])) << 8) |
                   std::uint32_t(std::uint8_t(msg[off + i * 4 + 3]));
        }
        for (int i = 16; i < 64; ++i) {
            std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6],
                      hh = h[7];
        for (int i = 0; i < 64; ++i) {
            std::uint32_t s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
            std::uint32_t ch = (e & f) ^ (~e & g);
            std::uint32_t t1 = hh + s1 + ch + k[i] + w[i];
            std::uint32_t s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
            std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
            std::uint32_t t2 = s0 + maj;
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
        h[5] += f;
        h[6] += g;
        h[7] += hh;
    }
    std::array<std::uint8_t, 32> out{};
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 4; ++j) out[i * 4 + j] = std::uint8_t(h[i] >> (24 - j * 8));
    }
    return out;
}

std::string base64(const std::array<std::uint8_t, 32>& bytes) {
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (i + 1 == bytes.size()) {
        std::uint32_t v = bytes[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string hex(const std::array<std::uint8_t, 32>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool read_file(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return static_cast<bool>(in) || in.eof();
}

bool write_if_changed(const fs::path& path, const std::string& text) {
    std::string old;
    if (fs::exists(path) && read_file(path, old) && old == text)
        return true;
    const fs::path temp = path.string() + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            return false;
    }
    fs::rename(temp, path);
    return true;
}

bool compress(const std::string& input, std::string& output) {
    std::size_t size = BrotliEncoderMaxCompressedSize(input.size());
    if (size == 0)
        size = input.size() + 1024;
    output.resize(size);
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               input.size(), reinterpret_cast<const std::uint8_t*>(input.data()),
                               &size, reinterpret_cast<std::uint8_t*>(output.data()))) {
        return false;
    }
    output.resize(size);
    return true;
}

// A C++ string literal; octal escapes for anything unusual.
std::string cpp_literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f && c != '?') {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\%03o", c);
            out += buffer;
        }
    }
    return out + "\"";
}

std::string asm_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct Asset {
    std::string key;
    std::size_t raw_size = 0;
    std::size_t compressed_size = 0;
    std::string content_hash;  // hex SHA-256 of the uncompressed file
    std::string script_hash;   // the CSP form, for scripts
    fs::path blob;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: asset_table_gen <dist folder> <output folder>\n";
        return 2;
    }
    const fs::path dist = fs::absolute(argv[1]);
    const fs::path out_dir = fs::absolute(argv[2]);
    if (!fs::is_regular_file(dist / "index.html")) {
        std::cerr << "asset_table_gen: " << (dist / "index.html").string()
                  << " does not exist: build the page first (make page)\n";
        return 1;
    }
    const fs::path cache = out_dir / "blobs";
    fs::create_directories(cache);

    std::vector<Asset> assets;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file())
            continue;
        Asset asset;
        asset.key = "/" + fs::relative(entry.path(), dist).generic_string();
        std::string content;
        if (!read_file(entry.path(), content)) {
            std::cerr << "asset_table_gen: cannot read " << entry.path() << "\n";
            return 1;
        }
        const auto digest = sha256(content);
        asset.raw_size = content.size();
        asset.content_hash = hex(digest);
        if (asset.key.size() >= 3 && asset.key.compare(asset.key.size() - 3, 3, ".js") == 0) {
            asset.script_hash = "'sha256-" + base64(digest) + "'";
        }
        asset.blob = cache / (asset.content_hash + ".br");
        std::string compressed;
        if (!fs::exists(asset.blob)) {
            if (!compress(content, compressed)) {
                std::cerr << "asset_table_gen: cannot compress " << entry.path() << "\n";
                return 1;
            }
            if (!write_if_changed(asset.blob, compressed)) {
                std::cerr << "asset_table_gen: cannot write " << asset.blob << "\n";
                return 1;
            }
        }
        asset.compressed_size = fs::file_size(asset.blob);
        assets.push_back(std::move(asset));
    }
    std::sort(assets.begin(), assets.end(),
              [](const Asset& a, const Asset& b) { return a.key < b.key; });

    std::ostringstream S;
    S << "// Generated by asset_table_gen from the page build. Do not edit.\n";
    S << "\t.section .rodata.kestrane_assets,\"a\"\n";
    for (std::size_t i = 0; i < assets.size(); ++i) {
        S << "// " << assets[i].key << " sha256:" << assets[i].content_hash << "\n";
        S << "\t.balign 16\n\t.globl kestrane_asset_" << i << "\n\t.hidden kestrane_asset_" << i
          << "\n\t.type kestrane_asset_" << i << ", @object\n";
        S << "kestrane_asset_" << i << ":\n\t.incbin " << asm_string(assets[i].blob.string())
          << "\n\t.size kestrane_asset_" << i << ", " << assets[i].compressed_size << "\n";
    }
    S << "\t.section .note.GNU-stack,\"\",@progbits\n";

    std::vector<const Asset*> scripts;
    for (const auto& a : assets) {
        if (!a.script_hash.empty())
            scripts.push_back(&a);
    }
    std::stable_sort(scripts.begin(), scripts.end(),
                     [](const Asset* a, const Asset* b) { return lower(a->key) < lower(b->key); });

    std::ostringstream C;
    C << "// Generated by asset_table_gen from the page build. Do not edit.\n";
    C << "#include \"framework/asset_table.hpp\"\n\n";
    C << "extern \"C\" {\n";
    for (std::size_t i = 0; i < assets.size(); ++i) {
        C << "extern const std::uint8_t kestrane_asset_" << i << "[];\n";
    }
    C << "}\n\nnamespace kestrane {\n\nnamespace {\n";
    C << "// Sorted by key; uncompressed sizes in the comments.\n";
    C << "constexpr AssetEntry kEntries[] = {\n";
    for (std::size_t i = 0; i < assets.size(); ++i) {
        C << "    {" << cpp_literal(assets[i].key) << ", kestrane_asset_" << i << ", "
          << assets[i].compressed_size << "},  // " << assets[i].raw_size << "\n";
    }
    C << "};\n}  // namespace\n\n";
    C << "AssetTable embedded_asset_table() {\n";
    C << "    return AssetTable(kEntries, {\n";
    for (const Asset* s : scripts) C << "        " << cpp_literal(s->script_hash) << ",\n";
    C << "    });\n}\n\n}  // namespace kestrane\n";

    if (!write_if_changed(out_dir / "asset_blobs.S", S.str()) ||
        !write_if_changed(out_dir / "asset_table.cpp", C.str())) {
        std::cerr << "asset_table_gen: cannot write the table into " << out_dir << "\n";
        return 1;
    }
    std::size_t raw = 0, packed = 0;
    for (const auto& a : assets) {
        raw += a.raw_size;
        packed += a.compressed_size;
    }
    std::cout << "asset table: " << assets.size() << " files, " << raw << " bytes stored in "
              << packed << "\n";
    return 0;
}
