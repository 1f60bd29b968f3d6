// The shared text helpers: glob patterns, percent-escapes, UTF-8 and ASCII case.
#include <gtest/gtest.h>

#include <string>

#include "text/ascii.hpp"
#include "text/glob.hpp"
#include "text/uri_text.hpp"

namespace kestrane {
namespace {

TEST(GlobMatch, FollowsPathAndUrlRules) {
    struct Case {
        const char* pattern;
        const char* text;
        char separator;
        bool match;
    };
    const Case cases[] = {
        {"/h/**", "/h/a/b/c", '/', true},
        {"/h/**", "/h", '/', false},
        {"/h/*", "/h/a/b", '/', false},
        {"/h/*", "/h/a", '/', true},
        {"/h/?", "/h/a", '/', true},
        {"/h/[ab]", "/h/b", '/', true},
        {"/h/[!ab]", "/h/b", '/', false},
        {"/h/\\*", "/h/*", '/', true},
        {"/h/\\*", "/h/x", '/', false},
        {"**", "/anything/at/all", '/', true},
        {"https://*", "https://a.b/c?d", '\0', true},
        {"https://*", "http://a.b", '\0', false},
        {"mailto:*", "mailto:", '\0', true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(glob_match(c.pattern, c.text, c.separator), c.match)
            << c.pattern << " " << c.text;
}

// An escape that is incomplete or not hex is kept as it was written. Decoded bytes are then
// checked as UTF-8.
TEST(PercentDecode, DecodesAndReplacesInvalidUtf8) {
    EXPECT_EQ(percent_decode("a%20b"), "a b");
    EXPECT_EQ(percent_decode("%2F%2f"), "//");
    EXPECT_EQ(percent_decode("100%"), "100%");  // an incomplete escape stays
    EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
    EXPECT_EQ(percent_decode("%E4%B8%AD"), "中");
    EXPECT_EQ(percent_decode("%FF"), "\xEF\xBF\xBD");     // not UTF-8
    EXPECT_EQ(percent_decode("%E4%B8"), "\xEF\xBF\xBD");  // truncated sequence: one replacement
    EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
}

// Each text must be judged valid exactly when lossy decoding leaves it unchanged, including text
// with an embedded NUL.
TEST(Utf8, ValidityAgreesWithTheLossyDecoder) {
    for (const std::string text :
         {std::string("plain"), std::string("\xE4\xB8\xAD"), std::string("\xF0\x9F\x98\x80"),
          std::string("\xC0\xAF"), std::string("\xED\xA0\x80"), std::string("\xF4\x90\x80\x80"),
          std::string("\xE4\xB8"), std::string("\xFF"), std::string("a\0b", 3)}) {
        EXPECT_EQ(is_valid_utf8(text), utf8_lossy(text) == text) << text;
    }
    // The bytes variant returns the decoded bytes without the UTF-8 repair that percent_decode
    // applies.
    EXPECT_EQ(percent_decode_bytes("%FF%2f"), "\xFF/");  // the bytes as decoded, not repaired
}

// Bytes outside ASCII pass through unchanged. The prefix check fails when the text is shorter than
// the prefix.
TEST(AsciiCase, ChangesOnlyAsciiLetters) {
    EXPECT_EQ(ascii_lower("Content-TYPE \xC3\x89"), "content-type \xC3\x89");
    EXPECT_TRUE(starts_with_ascii_nocase("LOCATION: /x", "location:"));
    EXPECT_FALSE(starts_with_ascii_nocase("Loc", "location:"));
}

}  // namespace
}  // namespace kestrane
