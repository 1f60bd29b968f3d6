/*
 * Tests serve_asset, mime_type_for, content_type_header and AssetTable. The serving tests use
 * ServingTest's in-memory lookup, which maps keys to file texts and records each key asked for, so
 * a test can check both what was served and the order the fallbacks were tried. The AssetTable
 * tests build Brotli-compressed entries to check exact-key lookup, decompression and the handling
 * of a broken stream. The last test checks the table the build embeds: sorted keys, each
 * decodable, and the page's script hashes.
 */
#include "framework/asset_serving.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/asset_table.hpp"

namespace kestrane {
namespace {

// Copies the text's characters as bytes, keeping any NUL inside a string_view.
std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The page that every fallback ends on. It begins with a doctype, which the type detection reads
// as HTML.
const std::string kPage = "<!doctype html><html><body><div id=\"root\"></div></body></html>";

// A small stand-in for the embedded table.
class ServingTest : public ::testing::Test {
  protected:
    // Keys are absolute paths starting with '/'. One key holds a space and a non-ASCII letter so
    // that percent-decoded requests can be matched. The font file is built with an explicit length
    // of 6, so its zero bytes stay in the string instead of ending it.
    std::map<std::string, std::string> files = {
        {"/index.html", kPage},
        {"/assets/index-AbCd1234.js", "console.log(1)"},
        {"/assets/index-AbCd1234.css", "body{}"},
        {"/help/images/app-layout.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
        {"/guide.html", "<p>guide</p>"},
        {"/docs/index.html", "<p>docs</p>"},
        {"/fonts/NotoSansSC-Regular.ttf", std::string("\x00\x01\x00\x00\x00\x10", 6)},
        {"/assets/geist-latin.woff2", "wOF2\x00\x01"},
        {"/a b/ü.txt", "spaced"},
    };
    // Every key the lookup was asked for, in order. Each test starts with this empty.
    std::vector<std::string> asked;
    // Returns nullopt for an unknown key, which serve_asset treats as absent and answers by trying
    // its next fallback.
    AssetLookup lookup = [this](std::string_view key) -> std::optional<std::vector<std::uint8_t>> {
        asked.emplace_back(key);
        auto it = files.find(std::string(key));
        if (it == files.end())
            return std::nullopt;
        return bytes(it->second);
    };
};

// Each case gives the request path, the key that must be served and the type it must carry. Empty
// and "/" both mean the page. An encoded "%2F" and doubled slashes reach the same stored file.
// Paths matching no file fall back to the page.
TEST_F(ServingTest, ServesKeysAndFallbacks) {
    struct Case {
        const char* path;
        const char* key;
        const char* mime;
    };
    const Case cases[] = {
        {"", "/index.html", "text/html"},
        {"/", "/index.html", "text/html"},
        {"/index.html", "/index.html", "text/html"},
        {"/assets/index-AbCd1234.js", "/assets/index-AbCd1234.js", "text/javascript"},
        {"/assets/index-AbCd1234.css", "/assets/index-AbCd1234.css", "text/css"},
        {"/help/images/app-layout.svg", "/help/images/app-layout.svg", "image/svg+xml"},
        {"/fonts/NotoSansSC-Regular.ttf", "/fonts/NotoSansSC-Regular.ttf", "application/font-sfnt"},
        {"/assets/geist-latin.woff2", "/assets/geist-latin.woff2", "application/font-woff"},
        {"/guide", "/guide.html", "text/html"},             // the ".html" fallback
        {"/docs/", "/docs/index.html", "text/html"},        // trailing slash, then "/index.html"
        {"/a%20b/%C3%BC.txt", "/a b/ü.txt", "text/plain"},  // percent-decoded
        {"/assets%2Findex-AbCd1234.js", "/assets/index-AbCd1234.js", "text/javascript"},
        {"/help/", "/index.html", "text/html"},      // a folder of stored files: the page
        {"/chains/42", "/index.html", "text/html"},  // an application route: the page
        {"//assets//index-AbCd1234.css", "/assets/index-AbCd1234.css", "text/css"},
    };
    for (const auto& c : cases) {
        auto served = serve_asset(lookup, c.path);
        ASSERT_TRUE(served) << c.path;
        EXPECT_EQ(served->key, c.key) << c.path;
        EXPECT_EQ(served->mime, c.mime) << c.path;
        // The served bytes must be the stored file unchanged.
        EXPECT_EQ(std::string(served->bytes.begin(), served->bytes.end()), files[c.key]) << c.path;
    }
}

// For "/help/" the trailing slash is dropped first. The lookup then tries the bare key, the key
// with ".html", the key with "/index.html", and finally the page, each exactly once.
TEST_F(ServingTest, FolderRequestTriesEachFallbackInOrder) {
    serve_asset(lookup, "/help/");
    EXPECT_EQ(asked,
              (std::vector<std::string>{"/help", "/help.html", "/help/index.html", "/index.html"}));
}

// A missing asset is answered with the page, but its type is not simply text/html. Per the cases,
// the page's bytes decide it for ".js" and ".css", and ".svg" is typed by the path alone.
TEST_F(ServingTest, MissingFilesGetThePageTypedByItsBytesAndTheRequestedPath) {
    struct Case {
        const char* path;
        const char* mime;
    };
    const Case cases[] = {
        {"/assets/missing-12345678.js", "text/html"},  // the page's bytes say HTML
        {"/assets/missing-12345678.css", "text/html"},
        {"/help/images/missing.svg", "image/svg+xml"},  // ".svg" never looks at the bytes
    };
    for (const auto& c : cases) {
        auto served = serve_asset(lookup, c.path);
        ASSERT_TRUE(served) << c.path;
        EXPECT_EQ(served->key, "/index.html") << c.path;
        EXPECT_EQ(std::string(served->bytes.begin(), served->bytes.end()), kPage) << c.path;
        EXPECT_EQ(served->mime, c.mime) << c.path;
    }
}

// With no page stored, even the fallback fails, so serve_asset returns an empty result for every
// request.
TEST_F(ServingTest, FailsOnlyWithoutThePage) {
    files.clear();
    EXPECT_FALSE(serve_asset(lookup, "/"));
    EXPECT_FALSE(serve_asset(lookup, "/assets/x.js"));
}

// The byte \xFF is not valid UTF-8 and becomes the three bytes of U+FFFD. The valid two-byte
// sequence before it is kept.
TEST_F(ServingTest, HtmlIsServedAsValidUtf8) {
    files["/index.html"] = "<p>caf\xC3\xA9 \xFF</p>";
    auto served = serve_asset(lookup, "/");
    ASSERT_TRUE(served);
    EXPECT_EQ(std::string(served->bytes.begin(), served->bytes.end()),
              "<p>caf\xC3\xA9 \xEF\xBF\xBD</p>");
}

// Type detection looks at the bytes first and the extension second. ".svg" never looks at the
// bytes, and an unknown or missing extension gives text/html. Markup counts as HTML only when the
// tag name ends in a blank or '>': leading whitespace and upper case are accepted, but "<html5>",
// "<br/>" and an unfinished "<a" are not.
TEST(MimeType, SignatureFirstThenExtension) {
    const std::vector<std::uint8_t> png = bytes("\x89PNG\r\n\x1A\n....");
    const std::vector<std::uint8_t> text = bytes("plain words");
    struct Case {
        const char* path;
        std::vector<std::uint8_t> data;
        const char* mime;
    };
    const Case cases[] = {
        {"index.html", text, "text/html"},
        {"a.js", text, "text/javascript"},
        {"a.mjs", text, "text/javascript"},
        {"a.css", text, "text/css"},
        {"a.json", text, "application/json"},
        {"a.svg", png, "image/svg+xml"},  // .svg never looks at the bytes
        {"logo.js", png, "image/png"},    // the signature decides before the extension
        {"a.PNG", text, "image/png"},
        {"a.woff", bytes("wOFF...."), "application/font-woff"},
        {"a.otf", bytes("OTTO...."), "application/font-sfnt"},
        {"a.unknown", text, "text/html"},  // an extension the table does not know
        {"README", text, "text/html"},     // no extension: the whole path, unknown
        {"a.pdf", bytes("%PDF-1.7"), "application/pdf"},
        {"a.js", bytes("<!doctype html><html></html>"), "text/html"},  // markup by its opening tag
        {"a.js", bytes("\r\n\t <HTML lang=\"en\">"), "text/html"},
        {"a.js", bytes("<p>guide</p>"), "text/html"},
        {"a.js", bytes("<!-- note -->"), "text/html"},
        {"a.css", bytes("<?xml version=\"1.0\"?><a/>"), "text/xml"},
        {"a.svg", bytes("<?xml version=\"1.0\"?><svg/>"), "image/svg+xml"},
        {"a.js", bytes("<html5>"), "text/javascript"},  // a tag ends in a blank or ">"
        {"a.js", bytes("<br/>"), "text/javascript"},
        {"a.js", bytes("<a"), "text/javascript"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mime_type_for(c.path, c.data), c.mime) << c.path;
    }
}

// Text types, including SVG, get ";charset=utf-8" appended. Font types are sent bare.
TEST(MimeType, TextualTypesCarryTheCharset) {
    EXPECT_EQ(content_type_header("text/html"), "text/html;charset=utf-8");
    EXPECT_EQ(content_type_header("text/javascript"), "text/javascript;charset=utf-8");
    EXPECT_EQ(content_type_header("image/svg+xml"), "image/svg+xml;charset=utf-8");
    EXPECT_EQ(content_type_header("application/font-woff"), "application/font-woff");
}

// Compresses the text with Brotli at quality 5 and the default window. The buffer has the
// encoder's worst-case size plus 16 spare bytes. The size argument goes in as the capacity and
// comes back as the bytes written, which the resize then keeps.
std::vector<std::uint8_t> brotli(std::string_view text) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                      out.data()));
    out.resize(size);
    return out;
}

// The 200000-byte text checks that a large entry comes back at its full length. Keys match only
// exactly: a change of case or a shorter extension is not found. The broken entry is cut to half
// its stream, and get reports it as missing rather than returning partial bytes.
TEST(AssetTable, LooksUpExactKeysAndDecompresses) {
    const std::string big(200000, 'k');
    const auto page = brotli(kPage);
    const auto script = brotli(big);
    auto corrupt = brotli("broken stream");
    corrupt.resize(corrupt.size() / 2);
    const AssetEntry entries[] = {
        {"/assets/a.js", script.data(), script.size()},
        {"/broken.txt", corrupt.data(), corrupt.size()},
        {"/index.html", page.data(), page.size()},
    };
    // The second argument is the list of script hashes. script_hashes returns it for "/index.html"
    // unchanged.
    AssetTable table(entries, {"'sha256-x'"});
    EXPECT_EQ(table.get("/index.html").value(), bytes(kPage));
    EXPECT_EQ(table.get("/assets/a.js").value().size(), big.size());
    EXPECT_FALSE(table.get("/Index.html"));
    EXPECT_FALSE(table.get("/index.htm"));
    EXPECT_FALSE(table.get("/broken.txt"));  // a stream that does not decompress is missing
    EXPECT_EQ(table.list().size(), 3u);
    EXPECT_EQ(table.script_hashes("/index.html"), std::vector<std::string>{"'sha256-x'"});

    // Through the serving algorithm a corrupt entry falls back to the page.
    auto served = serve_asset([&](std::string_view key) { return table.get(key); }, "/broken.txt");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->key, "/index.html");
}

// Each key of the embedded table must sort strictly after the one before it, so no key repeats.
// Each key must start with '/' and decompress.
TEST(EmbeddedAssetTable, HoldsThePageSortedAndDecodable) {
    AssetTable table = embedded_asset_table();
    ASSERT_GT(table.size(), 0u);
    ASSERT_TRUE(table.get("/index.html"));
    auto entries = table.list();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            EXPECT_LT(entries[i - 1].first, entries[i].first);
        EXPECT_TRUE(entries[i].first.starts_with("/"));
        EXPECT_TRUE(table.get(entries[i].first)) << entries[i].first;
    }
    for (const auto& hash : table.script_hashes("/index.html")) {
        // 53 characters: "'sha256-" (8), the 44 base64 characters of a 32-byte digest, and the
        // closing quote (1).
        EXPECT_EQ(hash.size(), 53u);
        EXPECT_TRUE(hash.starts_with("'sha256-"));
    }
}

}  // namespace
}  // namespace kestrane
