// Glob patterns for paths, addresses and labels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrane {

// Glob match of `text` against `pattern`: "**" matches any run of characters, "*" and "?" any
// run or one character other than `separator` (pass '\0' to let them cross it too), "[...]" a
// set ("[!...]" or "[^...]" its complement, "a-z" a range), "\" escapes the next character.
bool glob_match(std::string_view pattern, std::string_view text, char separator = '/');

// Whether any of `patterns` matches `text` (glob_match with the same separator).
bool any_glob_matches(const std::vector<std::string>& patterns, std::string_view text,
                      char separator = '/');

// `text` with every glob metacharacter escaped, so that it matches only itself. Characters
// listed in `keep` stay unescaped ("*" keeps a plain wildcard pattern's stars working).
std::string glob_escape(std::string_view text, std::string_view keep = {});

}  // namespace kestrane
