/*
 * Turns a request path into an asset and its Content-Type. serve_asset normalises the path, tries
 * four keys in turn through the caller's lookup, passes HTML through utf8_lossy and asks
 * mime_type_for for the type. mime_type_for trusts an .svg suffix first, then byte signatures and
 * markup sniffing, then the extension table. content_type_header adds the charset for textual
 * types.
 */
#include "framework/asset_serving.hpp"

#include <array>
#include <cstring>
#include <utility>

#include "text/ascii.hpp"
#include "text/uri_text.hpp"

namespace kestrane {

namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "/" followed by the non-empty parts of `path` (a "." part names the same folder).
std::string asset_key(std::string_view path) {
    // Each part between slashes is kept unless it is empty or ".", so "docs//./intro" gives
    // "/docs/intro".
    std::string key;
    std::size_t start = 0;
    // The bound is <= so that the part after the last slash is read too, or the whole text when
    // there is no slash; end + 1 then steps past the size and ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            key += '/';
            key += part;
        }
        start = end + 1;
    }
    return key.empty() ? std::string("/") : key;
}

bool starts_with_bytes(std::span<const std::uint8_t> bytes, std::size_t offset,
                       std::string_view signature) {
    // Too few bytes for the signature at that offset counts as a mismatch, never as a read past
    // the end: an 8-byte signature at offset 4 needs at least 12 bytes.
    if (bytes.size() < offset + signature.size())
        return false;
    return std::memcmp(bytes.data() + offset, signature.data(), signature.size()) == 0;
}

// HTML and XML documents, told by their opening tag after any leading white space: an HTML tag
// (letters in any case) ends in a blank or ">", an XML document opens with "<?xml".
std::optional<std::string> sniff_markup(std::span<const std::uint8_t> b) {
    static constexpr std::string_view kHtmlTags[] = {"<!DOCTYPE HTML",
                                                     "<HTML",
                                                     "<HEAD",
                                                     "<SCRIPT",
                                                     "<IFRAME",
                                                     "<H1",
                                                     "<DIV",
                                                     "<FONT",
                                                     "<TABLE",
                                                     "<A",
                                                     "<STYLE",
                                                     "<TITLE",
                                                     "<B",
                                                     "<BODY",
                                                     "<BR",
                                                     "<P",
                                                     "<!--"};
    // Leading tab, line feed, form feed, carriage return and space are skipped, and the tag must
    // begin at the first other byte.
    std::size_t start = 0;
    while (start < b.size() && (b[start] == '\t' || b[start] == '\n' || b[start] == '\f' ||
                                b[start] == '\r' || b[start] == ' ')) {
        ++start;
    }
    const auto opens_with = [&](std::string_view tag) {
        if (b.size() < start + tag.size())
            return false;
        for (std::size_t i = 0; i < tag.size(); ++i) {
            // Bytes are upper-cased before the comparison, so "<html" and "<Html" both match
            // "<HTML".
            if (ascii_upper(static_cast<char>(b[start + i])) != tag[i])
                return false;
        }
        return true;
    };
    for (std::string_view tag : kHtmlTags) {
        // One more byte must follow the tag, and it must be a blank or ">". So "<br>" fails "<B"
        // (next byte "R") but matches "<BR", and "<bdi>" matches nothing.
        if (!opens_with(tag) || b.size() <= start + tag.size())
            continue;
        const std::uint8_t end = b[start + tag.size()];
        if (end == ' ' || end == '>')
            return std::string("text/html");
    }
    if (starts_with_bytes(b, start, "<?xml"))
        return std::string("text/xml");
    return std::nullopt;
}

}  // namespace

std::optional<ServedAsset> serve_asset(const AssetLookup& lookup, std::string_view request_path) {
    std::string_view trimmed = request_path;
    if (!trimmed.empty() && trimmed.back() == '/') {
        trimmed.remove_suffix(1);
    }
    std::string path = percent_decode(trimmed);
    // An empty path asks for index.html; otherwise one leading slash is dropped.
    if (path.empty()) {
        path = "index.html";
    } else if (path.front() == '/') {
        path.erase(0, 1);
    }

    // The keys are tried in this order. For "/guide/" the path is "guide", so the keys are
    // "/guide", "/guide.html", "/guide/index.html" and finally "/index.html".
    const std::array<std::string, 4> candidates = {asset_key(path), asset_key(path + ".html"),
                                                   asset_key(path + "/index.html"),
                                                   std::string("/index.html")};
    for (const auto& key : candidates) {
        auto bytes = lookup(key);
        if (!bytes)
            continue;
        ServedAsset served;
        served.key = key;
        // Whether the asset is HTML is judged by the key found. Its bytes are replaced with
        // utf8_lossy's text before the type is chosen.
        if (ends_with(key, ".html")) {
            std::string text = utf8_lossy(
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            bytes->assign(text.begin(), text.end());
        }
        // The type comes from the requested path, not the key. A fallback to "/index.html" for
        // "guide" has no extension to go by and relies on sniffing, or on the table's text/html
        // default.
        served.mime = mime_type_for(path, *bytes);
        served.bytes = std::move(*bytes);
        return served;
    }
    return std::nullopt;
}

namespace {

// The MIME type that the bytes' signature names, if any.
std::optional<std::string> sniff_mime_type(std::span<const std::uint8_t> b) {
    struct Signature {
        std::size_t offset;
        std::string_view magic;
        const char* mime;
    };
    using namespace std::string_view_literals;
    static const Signature kSignatures[] = {
        {0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
        {0, "\xFF\xD8\xFF"sv, "image/jpeg"},
        {0, "GIF87a"sv, "image/gif"},
        {0, "GIF89a"sv, "image/gif"},
        {0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"},
        {0, "%PDF-"sv, "application/pdf"},
        {0, "PK\x03\x04"sv, "application/zip"},
        {0, "\x1F\x8B\x08"sv, "application/gzip"},
        {0, "wOFF"sv, "application/font-woff"},
        {0, "wOF2"sv, "application/font-woff"},
        {0, "\x00\x01\x00\x00\x00"sv, "application/font-sfnt"},
        {0, "OTTO"sv, "application/font-sfnt"},
        {0,
         "\x00"
         "asm"sv,
         "application/wasm"},
        {0, "ID3"sv, "audio/mpeg"},
        {0, "OggS"sv, "audio/ogg"},
        {0, "\x1A\x45\xDF\xA3"sv, "video/webm"},
        {4, "ftypisom"sv, "video/mp4"},
        {4, "ftypmp42"sv, "video/mp4"},
        {4, "ftypavif"sv, "image/avif"},
    };
    // Signatures are tried in table order, each at its own offset, and the first match wins.
    for (const auto& s : kSignatures) {
        if (starts_with_bytes(b, s.offset, s.magic))
            return std::string(s.mime);
    }
    // A RIFF container is told apart by the form type at offset 8.
    if (starts_with_bytes(b, 0, "RIFF") && starts_with_bytes(b, 8, "WEBP"))
        return "image/webp";
    if (starts_with_bytes(b, 0, "RIFF") && starts_with_bytes(b, 8, "WAVE"))
        return "audio/x-wav";
    return sniff_markup(b);
}

// The MIME type for an extension ("js", "css" …), "text/html" for one the table does not know.
std::string mime_type_for_extension(std::string_view extension) {
    static const std::pair<std::string_view, std::string_view> kTypes[] = {
        {"avif", "image/avif"},
        {"bmp", "image/bmp"},
        {"css", "text/css"},
        {"csv", "text/csv"},
        {"gif", "image/gif"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"ico", "image/vnd.microsoft.icon"},
        {"jpeg", "image/jpeg"},
        {"jpg", "image/jpeg"},
        {"js", "text/javascript"},
        {"json", "application/json"},
        {"jsonld", "application/ld+json"},
        {"map", "application/json"},
        {"md", "text/markdown"},
        {"mjs", "text/javascript"},
        {"mp3", "audio/mpeg"},
        {"mp4", "video/mp4"},
        {"oga", "audio/ogg"},
        {"ogg", "audio/ogg"},
        {"otf", "font/otf"},
        {"pdf", "application/pdf"},
        {"png", "image/png"},
        {"svg", "image/svg+xml"},
        {"ttf", "font/ttf"},
        {"txt", "text/plain"},
        {"wasm", "application/wasm"},
        {"wav", "audio/wav"},
        {"webm", "video/webm"},
        {"webmanifest", "application/manifest+json"},
        {"webp", "image/webp"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"xml", "application/xml"},
        {"zip", "application/zip"},
    };
    const std::string ext = ascii_lower(extension);
    for (const auto& [name, mime] : kTypes) {
        if (name == ext)
            return std::string(mime);
    }
    // Any extension the table does not list falls back to text/html.
    return "text/html";
}

}  // namespace

std::string mime_type_for(std::string_view path, std::span<const std::uint8_t> bytes) {
    const std::string lowered = ascii_lower(path);
    // An .svg path (in any case) is image/svg+xml before any sniffing, since an SVG file that
    // opens with "<?xml" would otherwise be sniffed as text/xml.
    if (ends_with(lowered, ".svg")) {
        return "image/svg+xml";
    }
    if (auto sniffed = sniff_mime_type(bytes); sniffed && *sniffed != "text/plain") {
        return *sniffed;
    }
    // The extension is whatever follows the last dot of the path, matched after lowering. "app.JS"
    // with unsigned bytes gives "js", so text/javascript.
    std::size_t dot = path.rfind('.');
    return mime_type_for_extension(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

std::string content_type_header(std::string_view mime) {
    // Textual means any text/ type, the listed JSON, JavaScript, XML and SVG types, or a +json
    // suffix. "application/manifest+json" gains ";charset=utf-8"; "image/png" stays as it is.
    const bool textual = mime.starts_with("text/") || mime == "application/json" ||
                         mime == "application/javascript" || mime == "application/xml" ||
                         mime == "image/svg+xml" || mime.ends_with("+json");
    std::string out(mime);
    if (textual)
        out += ";charset=utf-8";
    return out;
}

}  // namespace kestrane
