/*
 * Matches glob patterns in two steps: the pattern becomes a list of tokens, then each token is
 * stepped over the text in turn. The set of text positions each token can reach is carried
 * forward, so nothing backtracks and the work is tokens × text length. tokenize handles escapes,
 * star runs and bracket sets. token_matches_char decides the one-character tokens and glob_match
 * drives the steps. any_glob_matches and glob_escape are built on glob_match.
 */
#include "text/glob.hpp"

#include <algorithm>
#include <utility>

namespace kestrane {

namespace {

enum class TokenKind { literal, any_one, any_run, any_run_crossing, set };

// ch is used only by literal tokens, negated and ranges only by sets. A single member is stored as
// a range from itself to itself.
struct Token {
    TokenKind kind = TokenKind::literal;
    char ch = 0;
    bool negated = false;
    std::vector<std::pair<char, char>> ranges;  // for sets
};

std::vector<Token> tokenize(std::string_view p) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        Token t;
        // A backslash with nothing after it fails this test and falls through to the last branch,
        // so it matches a backslash.
        if (c == '\\' && i + 1 < p.size()) {
            t.ch = p[++i];
        } else if (c == '*') {
            // Two or more stars in a row fold into one crossing token, so "***" acts like "**".
            if (i + 1 < p.size() && p[i + 1] == '*') {
                t.kind = TokenKind::any_run_crossing;
                while (i + 1 < p.size() && p[i + 1] == '*') ++i;
            } else {
                t.kind = TokenKind::any_run;
            }
        } else if (c == '?') {
            t.kind = TokenKind::any_one;
        } else if (c == '[') {
            // A set runs to the first ']' after its first member; without one, '[' is literal.
            std::size_t j = i + 1;
            bool negated = false;
            if (j < p.size() && (p[j] == '!' || p[j] == '^')) {
                negated = true;
                ++j;
            }
            // The search starts at j + 1, so a ']' right after '[' (or after '!' or '^') is a
            // member. "[]a]" is the set of ']' and 'a'.
            std::size_t close = p.find(']', j + 1);
            if (j >= p.size() || close == std::string_view::npos) {
                t.ch = c;
            } else {
                t.kind = TokenKind::set;
                t.negated = negated;
                for (std::size_t k = j; k < close; ++k) {
                    // A '-' makes a range only when a member follows it before the close. In
                    // "[a-]", k + 2 equals close, so 'a' and '-' are both plain members.
                    if (k + 2 < close && p[k + 1] == '-') {
                        t.ranges.emplace_back(p[k], p[k + 2]);
                        k += 2;
                    } else {
                        t.ranges.emplace_back(p[k], p[k]);
                    }
                }
                i = close;
            }
        } else {
            t.ch = c;
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

// Decides the tokens that consume exactly one character. With a non-zero separator, '?' and every
// set refuse the separator, even a negated set. A literal matches it only when written.
bool token_matches_char(const Token& t, char c, char separator) {
    switch (t.kind) {
        case TokenKind::literal:
            return t.ch == c;
        case TokenKind::any_one:
            return separator == '\0' || c != separator;
        case TokenKind::set: {
            if (separator != '\0' && c == separator)
                return false;
            bool in = false;
            for (auto [lo, hi] : t.ranges)
                if (c >= lo && c <= hi)
                    in = true;
            return in != t.negated;
        }
        // Star tokens never reach here, because glob_match handles them as runs.
        default:
            return false;
    }
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text, char separator) {
    const std::vector<Token> tokens = tokenize(pattern);
    // reach[j]: the first i tokens can match the first j characters of text.
    std::vector<char> reach(text.size() + 1, 0), next(text.size() + 1, 0);
    reach[0] = 1;
    for (const Token& t : tokens) {
        std::fill(next.begin(), next.end(), 0);
        if (t.kind == TokenKind::any_run || t.kind == TokenKind::any_run_crossing) {
            // A zero separator lets a single star cross everything, like "**".
            const bool crossing = t.kind == TokenKind::any_run_crossing || separator == '\0';
            bool open = false;
            for (std::size_t j = 0; j <= text.size(); ++j) {
                if (reach[j])
                    open = true;
                next[j] = open;
                // The run closes only after next[j] is set. A star can therefore end just before
                // the separator but never consume it.
                if (j < text.size() && !crossing && text[j] == separator)
                    open = false;
            }
        } else {
            for (std::size_t j = 0; j < text.size(); ++j)
                if (reach[j] && token_matches_char(t, text[j], separator))
                    next[j + 1] = 1;
        }
        reach.swap(next);
    }
    // An empty pattern matches only empty text, since only reach[0] starts set.
    return reach[text.size()] != 0;
}

bool any_glob_matches(const std::vector<std::string>& patterns, std::string_view text,
                      char separator) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& p) { return glob_match(p, text, separator); });
}

// Puts a backslash before each of * ? [ ] and the backslash itself, unless the character is in
// keep. For example, "a*b?" with keep "*" gives "a*b\?".
std::string glob_escape(std::string_view text, std::string_view keep) {
    static constexpr std::string_view kSpecial = "*?[]\\";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (kSpecial.find(c) != std::string_view::npos && keep.find(c) == std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

}  // namespace kestrane
