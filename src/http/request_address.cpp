/*
 * Parses the addresses a page asks for, and the targets of redirects, with libcurl's URL API into
 * `Target` records. Only http and https addresses with a host are accepted. `UrlHandle` owns the
 * CURLU handle for one parse. `read_target` copies the normalised URL, lower-cased scheme and host
 * out of it and classifies the result. `parse_address` trims the text and turns each failure into
 * its error text. `resolve_redirect` loads the answering address first and then the Location, so
 * curl resolves relative references.
 */
#include "http/request_address.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include "http/error_texts.hpp"
#include "text/ascii.hpp"

namespace kestrane {

namespace {

// Owns one CURLU handle and cleans it up on destruction. Copying is deleted, so the handle is
// cleaned up exactly once. `handle` is null when curl_url could not allocate one, and callers
// check for that.
struct UrlHandle {
    UrlHandle() : handle(curl_url()) {}
    ~UrlHandle() { curl_url_cleanup(handle); }
    UrlHandle(const UrlHandle&) = delete;
    UrlHandle& operator=(const UrlHandle&) = delete;

    // An absent part and a failed lookup both come back as an empty string. Curl's allocation is
    // copied out and then released with curl_free.
    std::string get(CURLUPart part) const {
        char* text = nullptr;
        if (curl_url_get(handle, part, &text, 0) != CURLUE_OK || !text)
            return {};
        std::string out = text;
        curl_free(text);
        return out;
    }

    CURLU* handle;
};

// Whether a parsed URL can be requested.
enum class AddressFault { none, unparsable, not_requestable };

// All three fields are filled before any check, so `target.url` is there for the error text even
// when the scheme or host rules the address out.
AddressFault read_target(const UrlHandle& url, Target& target) {
    target.url = url.get(CURLUPART_URL);
    target.scheme = ascii_lower(url.get(CURLUPART_SCHEME));
    target.host = url.get(CURLUPART_HOST);
    if (target.url.empty())
        return AddressFault::unparsable;
    if ((target.scheme != "http" && target.scheme != "https") || target.host.empty()) {
        return AddressFault::not_requestable;
    }
    return AddressFault::none;
}

}  // namespace

std::variant<Target, std::string> parse_address(std::string_view text) {
    // Leading and trailing control characters and blanks are not part of an address.
    while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);

    UrlHandle url;
    if (!url.handle)
        return kBuilderError;
    // curl_url_set needs a NUL-terminated string, which a string_view does not guarantee.
    const std::string copy(text);
    // CURLU_NON_SUPPORT_SCHEME lets schemes curl cannot fetch still parse. Such an address then
    // reaches read_target and is reported as not_requestable, with its URL in the text.
    if (curl_url_set(url.handle, CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
        CURLUE_OK) {
        // "mailto:someone@example.com" is an address, just not one for this client.
        const auto scheme_end = copy.find(':');
        // Curl rejected the text, so a syntactically valid scheme (a letter, then letters, digits,
        // '+', '-' or '.') is looked for by hand. "mailto:x" names its text in the error. A broken
        // "http:..." gets the plain "builder error".
        if (scheme_end != std::string::npos && scheme_end > 0 &&
            std::isalpha(static_cast<unsigned char>(copy[0])) &&
            std::all_of(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(scheme_end),
                        [](unsigned char c) {
                            return std::isalnum(c) || c == '+' || c == '-' || c == '.';
                        })) {
            const std::string scheme = ascii_lower(copy.substr(0, scheme_end));
            if (scheme != "http" && scheme != "https")
                return with_url(kBuilderError, copy);
        }
        return kBuilderError;
    }
    Target target;
    switch (read_target(url, target)) {
        case AddressFault::none:
            return target;
        case AddressFault::not_requestable:
            return with_url(kBuilderError, target.url);
        default:
            return kBuilderError;
    }
}

std::optional<Target> resolve_redirect(const Target& from, const std::string& location) {
    UrlHandle url;
    if (!url.handle ||
        curl_url_set(url.handle, CURLUPART_URL, from.url.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
            CURLUE_OK ||
        curl_url_set(url.handle, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
            CURLUE_OK) {
        return std::nullopt;
    }
    Target target;
    if (read_target(url, target) != AddressFault::none)
        return std::nullopt;
    return target;
}

}  // namespace kestrane
