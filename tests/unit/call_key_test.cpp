/*
 * Tests the Z85 encoder and the call keys built with it. It covers encoding of four-byte groups,
 * refusal of other lengths, the length and freshness of new keys, and matching that accepts only
 * the same non-empty key.
 */
#include "framework/call_key.hpp"

#include <gtest/gtest.h>

#include <set>

namespace kestrane {
namespace {

TEST(Z85, EncodesTheReferenceVector) {
    const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(hello), "HelloWorld");
    const std::uint8_t zeros[4] = {};
    EXPECT_EQ(z85_encode(zeros), "00000");
    const std::uint8_t ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(z85_encode(ones), "%nSc0");
    const std::uint8_t odd[3] = {1, 2, 3};
    // Three bytes are not a whole group, so the encoder returns an empty optional instead of
    // padding.
    EXPECT_FALSE(z85_encode(odd));  // Z85 works on whole groups of four bytes
}

TEST(CallKey, IsTwentyZ85CharactersAndFreshEachTime) {
    std::set<std::string> keys;
    for (int i = 0; i < 64; ++i) {
        const std::string key = new_call_key();
        // Twenty Z85 characters are four five-character groups, that is 16 random bytes.
        EXPECT_EQ(key.size(), 20u);
        // None of these characters is in the Z85 alphabet, so no key may contain them.
        EXPECT_EQ(key.find_first_of("\"'\\ ,;`~|_"), std::string::npos) << key;
        keys.insert(key);
    }
    // 64 distinct keys out of 64 draws shows each key is freshly generated.
    EXPECT_EQ(keys.size(), 64u);
}

TEST(CallKey, MatchesOnlyTheSameKey) {
    const std::string key = "HelloWorldHelloWorld";
    EXPECT_TRUE(call_key_matches(key, key));
    EXPECT_FALSE(call_key_matches("HelloWorldHelloWorlD", key));
    EXPECT_FALSE(call_key_matches("HelloWorldHelloWorl", key));
    EXPECT_FALSE(call_key_matches("", key));
    // An empty expected key matches nothing, not even an empty given key.
    EXPECT_FALSE(call_key_matches("", ""));  // no key set: nothing matches
}

}  // namespace
}  // namespace kestrane
