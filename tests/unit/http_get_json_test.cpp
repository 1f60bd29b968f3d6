// http_get_json against servers of its own on 127.0.0.1, and the pure parts (argument check,
// JSON rules, error mapping, proxy choice) by tables.
#include "http/http_get_json.hpp"

#include <arpa/inet.h>
#include <gio/gio.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "http/ca_bundle.hpp"
#include "http/proxy_settings.hpp"
#include "lib.hpp"

namespace kestrane {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Loopback servers

void send_all(int fd, std::string_view data) {
    // A single send may write only part of the data, so the loop drops what was sent and retries
    // with the rest; a zero or negative return ends it without reporting anything. MSG_NOSIGNAL
    // makes a write to a closed peer return an error instead of raising SIGPIPE, which would end
    // the whole test process.
    while (!data.empty()) {
        ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// Reads until the peer hangs up, for at most `limit`; true when it did hang up.
bool wait_for_hang_up(int fd, std::chrono::milliseconds limit = 5s) {
    // The deadline is rechecked after each 50 ms poll, so the call returns at most about one slice
    // late. Bytes that arrive are read and thrown away. Only recv returning zero (orderly close)
    // or an error counts as a hang-up.
    const auto end = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return true;
    }
    return false;
}

// The request head (up to the blank line), read for at most five seconds.
std::string read_head(int fd) {
    std::string head;
    const auto end = std::chrono::steady_clock::now() + 5s;
    char c;
    // One byte per recv, so reading stops exactly at the blank line and never takes bytes beyond
    // the head. It also stops at the deadline or when the peer closes, and then returns whatever
    // partial head it has.
    while (std::chrono::steady_clock::now() < end && head.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        if (::recv(fd, &c, 1, 0) != 1)
            break;
        head += c;
    }
    return head;
}

// Takes the text between the first two spaces of the request line, so "GET /r/10 HTTP/1.1" gives
// "/r/10". A head without two spaces gives an empty path, which no response table below contains.
std::string request_path(const std::string& head) {
    auto first = head.find(' ');
    auto second = head.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return {};
    return head.substr(first + 1, second - first - 1);
}

// Content-Length always matches the body, and Connection: close tells the client not to reuse the
// socket. Each extra header must end in "\r\n", since only one more CRLF follows to close the
// head. For example, response("200 OK", "1") gives "HTTP/1.1 200 OK\r\nContent-Length:
// 1\r\nConnection: close\r\n\r\n1".
std::string response(std::string_view status, std::string_view body,
                     std::string_view extra_headers = {}) {
    std::ostringstream out;
    out << "HTTP/1.1 " << status << "\r\nContent-Length: " << body.size()
        << "\r\nConnection: close\r\n"
        << extra_headers << "\r\n"
        << body;
    return out.str();
}

// Accepts connections on 127.0.0.1 one at a time and hands each to the handler, with the
// request head already read (and recorded) unless the server was made raw.
class LoopbackServer {
  public:
    using Handler = std::function<void(int fd, const std::string& head)>;

    // The address is zero-initialised, so its port is 0 and the kernel picks a free one, which
    // getsockname then reads back. A failure records a test failure but construction goes on. The
    // serving thread starts last, so every field it reads is already set.
    explicit LoopbackServer(Handler handler, bool raw = false)
        : handler_(std::move(handler)), raw_(raw) {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listen_fd_, 16) != 0 ||
            ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    // serve checks stop_ between 50 ms polls, but only when no handler is running. A handler that
    // blocks, such as one in wait_for_hang_up, delays the join by up to its own limit. The
    // listening socket is closed only after the thread ends, so serve never polls a closed
    // descriptor.
    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
        ::close(listen_fd_);
    }

    int port() const { return port_; }
    // The origin has no trailing slash, and url appends the path as it is, so paths must begin
    // with "/".
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(std::string_view path) const { return origin() + std::string(path); }

    // Returns a copy taken under the lock, because the serving thread may append a head at the
    // same time.
    std::vector<std::string> heads() const {
        std::lock_guard lock(mutex_);
        return heads_;
    }

  private:
    // Connections are handled one at a time; others wait in the backlog of 16 until the handler
    // returns. The head is stored before the handler replies, so by the time a client's fetch
    // returns, its head is already visible through heads(). Raw servers skip the read so the
    // handler sees the client's first bytes untouched, and their heads() stays empty.
    void serve() {
        while (!stop_) {
            pollfd p{listen_fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            int fd = ::accept(listen_fd_, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::string head;
            if (!raw_) {
                head = read_head(fd);
                std::lock_guard lock(mutex_);
                heads_.push_back(head);
            }
            // The socket is closed after the handler returns, so a handler that sends nothing
            // gives the client a close with no answer.
            handler_(fd, head);
            ::close(fd);
        }
    }

    Handler handler_;
    bool raw_;
    int listen_fd_ = -1;
    int port_ = 0;
    // Atomic because the destructor writes it on the test thread while serve reads it on its own
    // thread.
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
    std::thread thread_;
};

// ---------------------------------------------------------------------------------------------
// Calls and results

PageCall call_with(json args) {
    // Only the command name and JSON arguments are set; every other PageCall field keeps its
    // default, so the body is a JSON value.
    PageCall call;
    call.command = "http_get_json";
    call.args = std::move(args);
    return call;
}

// Requests the URL with a limit of ten seconds unless the test passes a shorter one.
CallResult fetch(const std::string& url, std::chrono::milliseconds limit = 10s) {
    return http_get_json(call_with({{"url", url}}), limit);
}

// The rejection text, or a marker that shows what came back instead.
std::string error_of(const CallResult& result) {
    // When the call succeeded instead, the dumped value or "<bytes>" goes into the failure
    // message, so a wrong success shows what came back.
    if (auto* error = std::get_if<CallError>(&result))
        return error->text;
    if (auto* value = std::get_if<json>(&result))
        return "<value " + value->dump() + ">";
    return "<bytes>";
}

// Anything that is not a JSON value gives nullopt, so comparing it with an expected value fails on
// every error.
std::optional<json> value_of(const CallResult& result) {
    if (auto* value = std::get_if<json>(&result))
        return *value;
    return std::nullopt;
}

// Sets or clears environment variables for one test and puts them back afterwards.
class ScopedEnv {
  public:
    // The first touch of a name saves its value from before the test, so the destructor can
    // restore it.
    void set(const std::string& name, const std::string& value) {
        remember(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void clear(const std::string& name) {
        remember(name);
        ::unsetenv(name.c_str());
    }
    // Restores each touched name to the value it had at its first touch; a name that was unset
    // then is unset again.
    ~ScopedEnv() {
        for (auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

  private:
    // Only the first touch is saved. After set("A", "1") then set("A", "2"), the value kept is
    // still the one from before both calls.
    void remember(const std::string& name) {
        if (saved_.count(name))
            return;
        const char* value = std::getenv(name.c_str());
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    // Maps each touched name to its value before the test, with nullopt for a name that was unset.
    std::map<std::string, std::optional<std::string>> saved_;
};

// Network tests start from a direct connection whatever the machine's proxy settings are.
class HttpGetJsonNetwork : public ::testing::Test {
  protected:
    // Both spellings of every proxy variable are cleared, and REQUEST_METHOD with them.
    // NO_PROXY="*" then bypasses every host, so proxies from the desktop settings are skipped as
    // well; the ChooseProxy table shows NO_PROXY applying to settings. The lower-case no_proxy is
    // cleared so it cannot compete.
    void SetUp() override {
        for (const char* name : {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy",
                                 "ALL_PROXY", "all_proxy", "no_proxy", "REQUEST_METHOD"}) {
            env_.clear(name);
        }
        env_.set("NO_PROXY", "*");
    }
    // Destroyed after each test, which puts the process environment back.
    ScopedEnv env_;
};

// ---------------------------------------------------------------------------------------------
// Arguments and addresses: answered before anything is sent

TEST(HttpGetJsonArguments, RejectsBadArgumentsWithTheirReasons) {
    // Every rejection shares this prefix; the part after it names the reason.
    const std::string prefix = "invalid args `url` for command `http_get_json`: ";
    const std::string missing = prefix + "command http_get_json missing required key url";
    struct Case {
        json args;
        std::string expected;
    };
    // An object without "url", a key that differs only by case, and an array instead of an object
    // all count as a missing key. A present key with the wrong type names its JSON kind and, for
    // scalars, the value, as in "integer `5`".
    const std::vector<Case> cases = {
        {json::object(), missing},
        {{{"URL", "http://127.0.0.1/"}}, missing},
        {json::array({"http://127.0.0.1/"}), missing},
        {{{"url", nullptr}}, prefix + "invalid type: null, expected a string"},
        {{{"url", 5}}, prefix + "invalid type: integer `5`, expected a string"},
        {{{"url", 1.5}}, prefix + "invalid type: floating point `1.5`, expected a string"},
        {{{"url", true}}, prefix + "invalid type: boolean `true`, expected a string"},
        {{{"url", json::array()}}, prefix + "invalid type: sequence, expected a string"},
        {{{"url", json::object()}}, prefix + "invalid type: map, expected a string"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(http_get_json(call_with(c.args))), c.expected) << c.args.dump();
    }

    // A bytes payload is refused because of its kind, before its content is looked at, even though
    // these bytes would parse as an empty object.
    PageCall raw = call_with(json::object());
    raw.body_kind = PageCall::BodyKind::raw;
    raw.raw = {'{', '}'};
    EXPECT_EQ(error_of(http_get_json(raw)),
              prefix +
                  "command http_get_json expected a value for key url but the IPC call used a "
                  "bytes payload");
}

TEST(HttpGetJsonArguments, RejectsAddressesThatCannotBeRequested) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not a url", "builder error"},
        {"", "builder error"},
        {"127.0.0.1/release.json", "builder error"},
        {"http://", "builder error"},
        {"ftp://127.0.0.1/release.json", "builder error for url (ftp://127.0.0.1/release.json)"},
        {"ftp://127.0.0.1", "builder error for url (ftp://127.0.0.1/)"},
        {"file:///etc/passwd", "builder error for url (file:///etc/passwd)"},
        {"mailto:someone@example.com", "builder error for url (mailto:someone@example.com)"},
        {"localhost:8080", "builder error for url (localhost:8080)"},
    };
    // These fail before any connection is tried, so this test starts no server.
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(error_of(fetch(url)), expected) << url;
    }
}

// ---------------------------------------------------------------------------------------------
// The JSON rules

TEST(ParseJsonBody, AcceptsExactlyOneValueWithWhitespaceAround) {
    // nested(3) gives "[[[]]]", an array three levels deep.
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    struct Case {
        std::string body;
        std::optional<json> expected;  // nullopt: rejected
    };
    // The table pins down the rules. Only space, tab, CR and LF may surround the value; form feed
    // and vertical tab may not. The body must hold exactly one value. Comments, trailing commas,
    // single quotes, NaN, numbers too large for a double (1e400), invalid UTF-8 inside strings and
    // a trailing NUL byte are all rejected. "-0.5e2" comes back as the double -50.0.
    const std::vector<Case> cases = {
        {"[1, 2]", json::array({1, 2})},
        {"null", json(nullptr)},
        {" \t\r\n{\"a\": \"x\"} \r\n\t", json{{"a", "x"}}},
        {"\"text\"", json("text")},
        {"-0.5e2", json(-50.0)},
        {"true", json(true)},
        {"{\"a\": \"]]]]\"}", json{{"a", "]]]]"}}},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\xEF\xBB\xBF[1]", std::nullopt},
        {"[1] x", std::nullopt},
        {"[1][2]", std::nullopt},
        {"[1]\f", std::nullopt},
        {"\v[1]", std::nullopt},
        {"[1] // note", std::nullopt},
        {"/* note */ [1]", std::nullopt},
        {"[1,]", std::nullopt},
        {"{'a': 1}", std::nullopt},
        {"NaN", std::nullopt},
        {"1e400", std::nullopt},
        {"\"\xFF\"", std::nullopt},
        {std::string("[1]\0", 4), std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = parse_json_body(c.body);
        EXPECT_EQ(parsed, c.expected) << "body: " << c.body;
    }

    // The depth limit is 128: 128 nested arrays pass and 129 fail.
    EXPECT_TRUE(parse_json_body(nested(128)));
    EXPECT_FALSE(parse_json_body(nested(129)));
    // Builds {"k":{"k":...1}...} with 129 levels of objects, which also fails, so objects count
    // toward the limit as well as arrays.
    std::string objects;
    for (int i = 0; i < 129; ++i) objects += "{\"k\":";
    objects += "1" + std::string(129, '}');
    EXPECT_FALSE(parse_json_body(objects));
    // Brackets inside strings are not nesting.
    EXPECT_TRUE(parse_json_body("[\"" + std::string(300, '[') + "\\\"\"]"));
}

// ---------------------------------------------------------------------------------------------
// Responses

TEST_F(HttpGetJsonNetwork, AnswersTheBodyOrTheFailureOfEachResponse) {
    // Each path maps to the raw bytes sent back. Some are written by hand to test framing: a
    // chunked body whose chunks join into [1,2]; a body that ends at the close, without
    // Content-Length; and a body cut off after 3 of the 10 announced bytes, ended by the server's
    // close.
    const std::map<std::string, std::string> responses = {
        {"/list", response("200 OK", "[1, 2]")},
        {"/null", response("200 OK", "null")},
        {"/spaced", response("200 OK", "\r\n {\"version\": \"1.2.0\"}\n\t")},
        {"/created", response("201 Created", "{\"a\": 1}")},
        {"/gzip",
         response("200 OK", std::string("\x1f\x8b\x08\x00", 4), "Content-Encoding: gzip\r\n")},
        {"/empty", response("200 OK", "")},
        {"/no-content", response("204 No Content", "")},
        {"/bom", response("200 OK", "\xEF\xBB\xBF[1]")},
        {"/trailing", response("200 OK", "[1] x")},
        {"/deep128", response("200 OK", std::string(128, '[') + std::string(128, ']'))},
        {"/deep129", response("200 OK", std::string(129, '[') + std::string(129, ']'))},
        {"/chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
         "3\r\n[1,\r\n2\r\n2]\r\n0\r\n\r\n"},
        {"/until-close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n[3]"},
        {"/truncated", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n[1,"},
        {"/missing", response("404 Not Found", "{\"error\": \"missing\"}")},
        {"/broken", response("500 Internal Server Error", "[1]")},
        {"/moved-nowhere", response("302 Found", "[1]")},
        {"/not-modified", "HTTP/1.1 304 Not Modified\r\n\r\n"},
    };
    // A path not in the table gets no reply, only the close.
    LoopbackServer server([&](int fd, const std::string& head) {
        auto found = responses.find(request_path(head));
        if (found != responses.end())
            send_all(fd, found->second);
    });

    // Every response with a 2xx status whose body is not exactly one JSON value gives this text.
    const std::string decode = "error decoding response body";
    struct Case {
        std::string path;
        std::string error;  // empty: success with `value`
        json value = nullptr;
    };
    // Any 2xx status returns the parsed body, 201 included. Every other status becomes "HTTP_"
    // plus its code, whatever the body: a 302 with no Location and a 304 are not followed. A
    // truncated body also counts as a decode failure, not as a network error.
    const std::vector<Case> cases = {
        {"/list", "", json::array({1, 2})},
        {"/null", "", nullptr},
        {"/spaced", "", json{{"version", "1.2.0"}}},
        {"/created", "", json{{"a", 1}}},
        {"/chunked", "", json::array({1, 2})},
        {"/until-close", "", json::array({3})},
        {"/deep128", "", parse_json_body(std::string(128, '[') + std::string(128, ']')).value()},
        {"/gzip", decode},
        {"/empty", decode},
        {"/no-content", decode},
        {"/bom", decode},
        {"/trailing", decode},
        {"/deep129", decode},
        {"/truncated", decode},
        {"/missing", "HTTP_404"},
        {"/broken", "HTTP_500"},
        {"/moved-nowhere", "HTTP_302"},
        {"/not-modified", "HTTP_304"},
    };
    // The server closes after each response, so each fetch opens a new connection.
    for (const auto& c : cases) {
        auto result = fetch(server.url(c.path));
        if (c.error.empty()) {
            EXPECT_EQ(value_of(result), c.value) << c.path << ": " << error_of(result);
        } else {
            EXPECT_EQ(error_of(result), c.error) << c.path;
        }
    }
}

TEST_F(HttpGetJsonNetwork, SendsOnlyTheDefaultHeaders) {
    LoopbackServer server(
        [](int fd, const std::string&) { send_all(fd, response("200 OK", "1")); });
    ASSERT_EQ(value_of(fetch(server.url("/release.json?x=1"))), json(1));

    // Exactly one head was recorded, so the call sent the request once, with no retry.
    ASSERT_EQ(server.heads().size(), 1u);
    std::vector<std::string> lines;
    std::istringstream head(server.heads().front());
    // getline splits at "\n" and leaves the "\r" on each line, which substr removes. The blank
    // line that ends the head reads as "\r" alone and stops the loop.
    for (std::string line; std::getline(head, line) && line != "\r";) {
        lines.push_back(line.substr(0, line.size() - 1));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"GET /release.json?x=1 HTTP/1.1",
                                               "Host: 127.0.0.1:" + std::to_string(server.port()),
                                               "Accept: */*"}));
}

// The server announces 100000 bytes, sends a fragment, then waits for the client to close. If the
// client waited for the rest of the body, wait_for_hang_up would give up after five seconds and
// report false. The 30 second limit keeps that wait well inside the call's own limit.
TEST_F(HttpGetJsonNetwork, DoesNotReadTheBodyOfARefusal) {
    std::atomic<bool> hung_up{false};
    {
        LoopbackServer server([&](int fd, const std::string&) {
            send_all(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 100000\r\n\r\n{\"partial\":");
            hung_up = wait_for_hang_up(fd);
        });
        // Leaving this block destroys the server, and its destructor joins the thread after the
        // handler has stored hung_up, so the check below reads the final value.
        EXPECT_EQ(error_of(fetch(server.url("/gone"), 30s)), "HTTP_404");
    }  // waits for the handler
    EXPECT_TRUE(hung_up);
}

// /r/<n> redirects to /r/<n-1> until /r/0 answers [0]. Two other paths redirect to another server
// and to an ftp address.
TEST_F(HttpGetJsonNetwork, FollowsTenRedirectsAndRefusesTheEleventh) {
    LoopbackServer target(
        [](int fd, const std::string&) { send_all(fd, response("200 OK", "\"elsewhere\"")); });
    LoopbackServer server([&](int fd, const std::string& head) {
        const std::string path = request_path(head);
        if (path == "/to-ftp") {
            send_all(fd, response("301 Moved Permanently", "", "Location: ftp://127.0.0.1/x\r\n"));
            return;
        }
        if (path == "/to-other-server") {
            send_all(fd, response("308 Permanent Redirect", "",
                                  "Location: " + target.url("/y") + "\r\n"));
            return;
        }
        if (!path.starts_with("/r/"))
            return;
        // atoi reads from just past "/r/", so "/r/10" gives 10.
        const int n = std::atoi(path.c_str() + 3);  // "/r/<n>"
        if (n == 0) {
            send_all(fd, response("200 OK", "[0]"));
            return;
        }
        // Each redirect status, with locations relative to the path or to the host.
        const char* statuses[] = {"301 Moved Permanently", "302 Found", "303 See Other",
                                  "307 Temporary Redirect", "308 Permanent Redirect"};
        // An odd n gets an absolute path, and an even n gets a bare number resolved against the
        // current path. For n = 10, "9" resolved against /r/10 gives /r/9; for n = 9, the location
        // is "/r/8".
        const std::string location = n % 2 ? "/r/" + std::to_string(n - 1) : std::to_string(n - 1);
        // statuses[n % 5] cycles through the five redirect codes: n = 10 gives 301, 9 gives 308, 8
        // gives 303.
        send_all(fd, response(statuses[n % 5], "moved", "Location: " + location + "\r\n"));
    });

    // /r/10 takes ten redirects to reach /r/0. /r/11 reaches /r/1 after ten redirects, and /r/1's
    // own redirect would be the eleventh, so the error names /r/1.
    EXPECT_EQ(value_of(fetch(server.url("/r/10"))), json::array({0}));
    EXPECT_EQ(error_of(fetch(server.url("/r/11"))),
              "error following redirect for url (" + server.url("/r/1") + ")");
    // A redirect to another port is followed. A redirect to ftp is refused, and the error names
    // the address that sent the redirect, not its target.
    EXPECT_EQ(value_of(fetch(server.url("/to-other-server"))), json("elsewhere"));
    EXPECT_EQ(error_of(fetch(server.url("/to-ftp"))),
              "error following redirect for url (" + server.url("/to-ftp") + ")");
}

// The silent server reads the head and never answers, so the status line never arrives and the one
// second limit gives NETWORK_TIMEOUT.
TEST_F(HttpGetJsonNetwork, TimesOutBeforeTheHeadAndFailsToDecodeAStalledBody) {
    LoopbackServer silent([](int fd, const std::string&) { wait_for_hang_up(fd); });
    EXPECT_EQ(error_of(fetch(silent.url("/"), 1s)), "NETWORK_TIMEOUT");

    // The status line and 3 of the 100 announced bytes arrive, and then nothing more. Running out
    // of time while the body is still arriving is reported as a decode failure, not as a timeout.
    LoopbackServer stalling([](int fd, const std::string&) {
        send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n[1,");
        wait_for_hang_up(fd);
    });
    EXPECT_EQ(error_of(fetch(stalling.url("/"), 1s)), "error decoding response body");

    // The limit covers the redirects too.
    LoopbackServer slow_chain([&](int fd, const std::string&) {
        // The redirect arrives at once, and the time then runs out at the silent server, so one
        // limit spans every hop.
        send_all(fd, response("302 Found", "", "Location: " + silent.url("/") + "\r\n"));
    });
    EXPECT_EQ(error_of(fetch(slow_chain.url("/"), 1s)), "NETWORK_TIMEOUT");
}

TEST_F(HttpGetJsonNetwork, ReportsConnectionFailures) {
    // A port with nothing listening: take one and give it back.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at 0 so bind picks a free one; the socket is closed without listening, so
    // connecting to that port is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(fd);
    const std::string closed_port = std::to_string(ntohs(address.sin_port));
    // A refused connection maps to NETWORK_ERROR.
    EXPECT_EQ(error_of(fetch("http://127.0.0.1:" + closed_port + "/")), "NETWORK_ERROR");

    // Connected, then closed without an answer.
    LoopbackServer hangs_up([](int, const std::string&) {});
    // The head is read and the socket closed with no reply; this maps to the sending error, which
    // names the address.
    EXPECT_EQ(error_of(fetch(hangs_up.url("/x"))),
              "error sending request for url (" + hangs_up.url("/x") + ")");

    // TLS: a server that does not speak it, and one whose certificate no built-in root signs.
    LoopbackServer plain(
        [](int fd, const std::string&) {
            char buffer[512];
            (void)::recv(fd, buffer, sizeof buffer, 0);
            send_all(fd, response("200 OK", "[1]"));
        },
        /*raw=*/true);
    EXPECT_EQ(error_of(fetch("https://127.0.0.1:" + std::to_string(plain.port()) + "/")),
              "NETWORK_ERROR");

    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(cert, san, -1);
    X509_EXTENSION_free(san);
    X509_sign(cert, key, EVP_sha256());
    SSL_CTX* tls = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(tls, cert);
    SSL_CTX_use_PrivateKey(tls, key);
    // The context took its own references in the two use calls above, so the local ones are
    // released here.
    X509_free(cert);
    EVP_PKEY_free(key);
    {
        // Shows that the client reached the TLS server, so the NETWORK_ERROR comes from the
        // handshake and not from failing to connect. The block ends with the server's thread
        // joined, before the context is freed.
        std::atomic<bool> handshake_started{false};
        LoopbackServer untrusted(
            [&](int fd, const std::string&) {
                SSL* ssl = SSL_new(tls);
                SSL_set_fd(ssl, fd);
                handshake_started = true;
                if (SSL_accept(ssl) == 1)
                    SSL_write(ssl, "HTTP/1.1 200 OK\r\n\r\n[1]", 23);
                SSL_free(ssl);
            },
            /*raw=*/true);
        EXPECT_EQ(error_of(fetch("https://127.0.0.1:" + std::to_string(untrusted.port()) + "/")),
                  "NETWORK_ERROR");
        EXPECT_TRUE(handshake_started);
    }
    // Freed only after the untrusted server's thread has ended, since its handler used this
    // context.
    SSL_CTX_free(tls);
}

// Twenty calls to a server that takes the connections and never answers, then one to a
// server that answers at once: the quick one comes back while all twenty still wait.
TEST_F(HttpGetJsonNetwork, NoCallWaitsForAnother) {
    // This listener never calls accept: the kernel completes each connection and holds it in the
    // backlog of 64, but no request is ever read or answered.
    const int stalled_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(stalled_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(stalled_fd, 64), 0);  // connections wait in the backlog, never accepted
    ASSERT_EQ(::getsockname(stalled_fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string stalled_url =
        "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/slow";

    LoopbackServer quick(
        [](int fd, const std::string&) { send_all(fd, response("200 OK", R"({"quick":true})")); });

    // Shared with the replies, which may outlive a failed test.
    struct Answers {
        std::mutex mutex;
        std::condition_variable changed;
        int stalled = 0;
        std::optional<CallResult> quick;
    };
    auto answers = std::make_shared<Answers>();
    // Goes through handle_invoke with a Reply callback, as a page's call does. The test relies on
    // the callbacks firing later, on other threads.
    auto dispatch = [](const std::string& url, Reply reply) {
        PageCall call = call_with({{"url", url}});
        EXPECT_TRUE(handle_invoke(call, reply));  // as the page's call reaches the host
    };
    for (int i = 0; i < 20; ++i) {
        dispatch(stalled_url, [answers](CallResult) {
            std::lock_guard lock(answers->mutex);
            ++answers->stalled;
            answers->changed.notify_all();
        });
    }
    // Dispatched last, so if calls ran one after another this reply would wait behind all twenty
    // stalled ones.
    dispatch(quick.url("/"), [answers](CallResult r) {
        std::lock_guard lock(answers->mutex);
        answers->quick = std::move(r);
        answers->changed.notify_all();
    });
    {
        std::unique_lock lock(answers->mutex);
        // Waits up to 20 s for the quick reply; at that moment none of the stalled calls may have
        // answered yet.
        ASSERT_TRUE(
            answers->changed.wait_for(lock, 20s, [&] { return answers->quick.has_value(); }));
        EXPECT_EQ(answers->stalled, 0);
        EXPECT_EQ(value_of(*answers->quick), json({{"quick", true}})) << error_of(*answers->quick);
    }
    // Closing the listener resets the waiting connections: the twenty end with an error.
    ::close(stalled_fd);
    // After the listener is closed, all twenty must reply within 25 s. Only their number is
    // checked, not their error text.
    std::unique_lock lock(answers->mutex);
    EXPECT_TRUE(answers->changed.wait_for(lock, 25s, [&] { return answers->stalled == 20; }))
        << answers->stalled;
}

TEST(EmbeddedRoots, AreOneReadablePemBundle) {
    // Counts the BEGIN markers, then parses the whole bundle. Equal counts mean every marked block
    // parsed as a certificate, and there must be at least 100.
    const std::string_view roots = embedded_ca_bundle();
    std::size_t marked = 0;
    for (auto at = roots.find("-----BEGIN CERTIFICATE-----"); at != std::string_view::npos;
         at = roots.find("-----BEGIN CERTIFICATE-----", at + 1)) {
        ++marked;
    }
    // The length is cast because BIO_new_mem_buf takes an int.
    BIO* bio = BIO_new_mem_buf(roots.data(), static_cast<int>(roots.size()));
    STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr);
    ASSERT_NE(infos, nullptr);
    EXPECT_GE(marked, 100u);
    EXPECT_EQ(static_cast<std::size_t>(sk_X509_INFO_num(infos)), marked);
    // Frees each X509_INFO entry and then the stack itself.
    sk_X509_INFO_pop_free(infos, X509_INFO_free);
    BIO_free(bio);
}

// ---------------------------------------------------------------------------------------------
// Proxies

TEST_F(HttpGetJsonNetwork, GoesThroughTheEnvironmentsProxyUnlessInACgiContext) {
    // The target answers "direct". The proxy answers plain requests with "via proxy" and refuses
    // CONNECT tunnels with 403, so each answer shows which route a request took.
    LoopbackServer target(
        [](int fd, const std::string&) { send_all(fd, response("200 OK", "\"direct\"")); });
    LoopbackServer proxy([](int fd, const std::string& head) {
        if (head.starts_with("CONNECT ")) {
            send_all(fd, response("403 Forbidden", ""));
        } else {
            send_all(fd, response("200 OK", "\"via proxy\""));
        }
    });
    const std::string url = target.url("/release.json");
    // A NO_PROXY that matches no host used here replaces the fixture's "*", so proxies take effect
    // again.
    env_.set("NO_PROXY", "example.invalid");

    // Each variable is set alone and cleared after its fetch, so each one on its own sends the
    // http request through the proxy.
    for (const char* variable : {"HTTP_PROXY", "http_proxy", "ALL_PROXY"}) {
        env_.set(variable, proxy.origin());
        EXPECT_EQ(value_of(fetch(url)), json("via proxy")) << variable;
        env_.clear(variable);
    }
    // Three proxied requests, each with the full URL as its request target, the absolute form.
    ASSERT_EQ(proxy.heads().size(), 3u);
    for (const auto& head : proxy.heads()) {
        EXPECT_TRUE(head.starts_with("GET " + url + " HTTP/1.1\r\n")) << head;
    }

    env_.set("HTTP_PROXY", proxy.origin());
    env_.set("NO_PROXY", "localhost, 127.0.0.1");
    EXPECT_EQ(value_of(fetch(url)), json("direct"));
    env_.set("NO_PROXY", "example.invalid");

    // With REQUEST_METHOD present, environment proxies are ignored. The proxy head count staying
    // at 3 shows that neither this request nor the previous one reached the proxy.
    env_.set("REQUEST_METHOD", "GET");
    EXPECT_EQ(value_of(fetch(url)), json("direct"));
    env_.clear("REQUEST_METHOD");
    EXPECT_EQ(proxy.heads().size(), 3u);

    // An https address tunnels through HTTPS_PROXY; a refused tunnel is a connection failure.
    env_.set("HTTPS_PROXY", proxy.origin());
    // The CONNECT target is host:port, with no scheme or path. The proxy's 403 refusal becomes
    // NETWORK_ERROR.
    const std::string authority = "127.0.0.1:" + std::to_string(target.port());
    EXPECT_EQ(error_of(fetch("https://" + authority + "/release.json")), "NETWORK_ERROR");
    ASSERT_EQ(proxy.heads().size(), 4u);
    EXPECT_TRUE(proxy.heads().back().starts_with("CONNECT " + authority + " HTTP/1.1\r\n"))
        << proxy.heads().back();
}

TEST_F(HttpGetJsonNetwork, ChoosesTheProxyForEachRedirectByItsScheme) {
    // HTTP_PROXY serves the http request, which redirects to https; that one goes direct.
    std::atomic<int> direct_connections{0};
    // Raw: the handler only counts connections and closes them without a TLS answer, so the https
    // request fails with NETWORK_ERROR.
    LoopbackServer secure([&](int, const std::string&) { ++direct_connections; },
                          /*raw=*/true);
    const std::string secure_url = "https://127.0.0.1:" + std::to_string(secure.port()) + "/";
    LoopbackServer proxy([&](int fd, const std::string&) {
        send_all(fd, response("302 Found", "", "Location: " + secure_url + "\r\n"));
    });
    env_.set("NO_PROXY", "example.invalid");
    env_.set("HTTP_PROXY", proxy.origin());
    // The original address is never contacted; only the proxy is. The redirect it returns leads to
    // https, and with no HTTPS_PROXY that request goes direct.
    EXPECT_EQ(error_of(fetch("http://127.0.0.1:9/release.json")), "NETWORK_ERROR");
    EXPECT_EQ(proxy.heads().size(), 1u);
    EXPECT_EQ(direct_connections, 1);
}

// Each case gives its environment as a map read through an EnvLookup, not from the process. An
// empty expected value means a direct connection.
struct ProxyCase {
    const char* label;
    std::map<std::string, std::string> env;
    InternetSettings settings;
    std::string scheme;
    std::string host;
    std::string expected;
};

// InternetSettings are given in order as the enable flag, the server string and the bypass list,
// matching the proxy_enable, proxy_server and proxy_override fields checked further down.
TEST(ChooseProxy, EnvironmentFirstThenInternetSettings) {
    const InternetSettings none;
    const InternetSettings one{true, "proxy.corp:8080", ""};
    const InternetSettings split{true, "http=web.corp:80;https=secure.corp:443", ""};
    const InternetSettings disabled{false, "proxy.corp:8080", ""};
    const InternetSettings bypassing{true, "proxy.corp:8080", "*.corp.example;<local>"};
    const std::vector<ProxyCase> cases = {
        {"nothing set", {}, none, "http", "h.example", ""},
        {"HTTP_PROXY", {{"HTTP_PROXY", "http://p:1"}}, none, "http", "h.example", "http://p:1"},
        {"http_proxy", {{"http_proxy", "http://p:2"}}, none, "http", "h.example", "http://p:2"},
        {"upper case first",
         {{"HTTP_PROXY", "http://upper:1"}, {"http_proxy", "http://lower:1"}},
         none,
         "http",
         "h.example",
         "http://upper:1"},
        {"HTTP_PROXY is not for https", {{"HTTP_PROXY", "http://p:1"}}, none, "https", "h", ""},
        {"HTTPS_PROXY", {{"HTTPS_PROXY", "http://s:3"}}, none, "https", "h", "http://s:3"},
        {"https_proxy", {{"https_proxy", "http://s:4"}}, none, "https", "h", "http://s:4"},
        {"ALL_PROXY for http", {{"ALL_PROXY", "socks5://a:5"}}, none, "http", "h", "socks5://a:5"},
        {"all_proxy for https", {{"all_proxy", "http://a:6"}}, none, "https", "h", "http://a:6"},
        {"specific before ALL_PROXY",
         {{"ALL_PROXY", "http://a:5"}, {"HTTPS_PROXY", "http://s:3"}},
         none,
         "https",
         "h",
         "http://s:3"},
        {"empty value is unset", {{"HTTP_PROXY", ""}}, one, "http", "h", "http://proxy.corp:8080"},
        {"settings, one server", {}, one, "https", "h", "http://proxy.corp:8080"},
        {"settings disabled", {}, disabled, "http", "h", ""},
        {"settings per protocol http", {}, split, "http", "h", "http://web.corp:80"},
        {"settings per protocol https", {}, split, "https", "h", "http://secure.corp:443"},
        {"settings without this protocol", {}, {true, "http=web.corp:80", ""}, "https", "h", ""},
        {"settings with a scheme",
         {},
         {true, "https://p.corp:8443", ""},
         "http",
         "h",
         "https://p.corp:8443"},
        {"environment fills its part, settings the rest",
         {{"HTTP_PROXY", "http://env:1"}},
         split,
         "https",
         "h",
         "http://secure.corp:443"},
        {"environment wins over settings",
         {{"HTTPS_PROXY", "http://env:1"}},
         split,
         "https",
         "h",
         "http://env:1"},
        {"REQUEST_METHOD",
         {{"REQUEST_METHOD", "GET"}, {"HTTP_PROXY", "http://p:1"}},
         one,
         "http",
         "h",
         ""},
        {"REQUEST_METHOD empty", {{"REQUEST_METHOD", ""}}, one, "https", "h", ""},
        {"NO_PROXY",
         {{"HTTP_PROXY", "http://p:1"}, {"NO_PROXY", "h.example"}},
         none,
         "http",
         "h.example",
         ""},
        {"no_proxy",
         {{"HTTP_PROXY", "http://p:1"}, {"no_proxy", "example"}},
         none,
         "http",
         "h.example",
         ""},
        {"NO_PROXY other host",
         {{"HTTP_PROXY", "http://p:1"}, {"NO_PROXY", "other.example"}},
         none,
         "http",
         "h.example",
         "http://p:1"},
        {"NO_PROXY applies to settings", {{"NO_PROXY", "*"}}, one, "http", "h", ""},
        {"override applies to settings", {}, bypassing, "http", "a.corp.example", ""},
        {"override <local>", {}, bypassing, "http", "intranet", ""},
        {"override other host", {}, bypassing, "http", "h.example", "http://proxy.corp:8080"},
        {"override applies to environment proxies",
         {{"HTTP_PROXY", "http://p:1"}},
         bypassing,
         "http",
         "intranet",
         ""},
        {"NO_PROXY replaces the override",
         {{"NO_PROXY", "other.example"}},
         bypassing,
         "http",
         "intranet",
         "http://proxy.corp:8080"},
        {"override of disabled settings",
         {{"HTTP_PROXY", "http://p:1"}},
         {false, "", "*"},
         "http",
         "h",
         "http://p:1"},
    };
    for (const auto& c : cases) {
        // Built per case from its map, so the process environment never affects the result.
        const EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
            auto found = c.env.find(std::string(name));
            if (found == c.env.end())
                return std::nullopt;
            return found->second;
        };
        EXPECT_EQ(choose_proxy(c.scheme, c.host, env, c.settings), c.expected) << c.label;
    }
}

TEST(HostBypassesProxy, MatchesNamesDomainsWildcardsAndAddressBlocks) {
    struct Case {
        std::string host, list;
        bool expected;
    };
    // The table pins down matching. A suffix matches only at a dot boundary (badexample.com does
    // not match example.com). Case, a trailing dot and a port in the entry are ignored. Entries
    // may be separated by commas or semicolons, with spaces. "*" matches everything and an empty
    // list matches nothing. IPv4 and IPv6 blocks apply, with brackets stripped from the host. A
    // "*" may end or begin an entry. "<local>" matches only names without a dot, not addresses,
    // and a /40 prefix matches nothing.
    const std::vector<Case> cases = {
        {"example.com", "example.com", true},
        {"api.example.com", "example.com", true},
        {"badexample.com", "example.com", false},
        {"api.example.com", ".example.com", true},
        {"api.example.com", "*.example.com", true},
        {"EXAMPLE.com.", "example.COM", true},
        {"example.com", "example.com:8080", true},
        {"example.org", "a.com, b.com ,example.org", true},
        {"b.com", "a.com;b.com", true},
        {"anything", "*", true},
        {"anything", "", false},
        {"10.1.2.3", "10.0.0.0/8", true},
        {"11.0.0.1", "10.0.0.0/8", false},
        {"10.0.0.1", "10.*", true},
        {"10.0.0.1", "10.0.0.1", true},
        {"[::1]", "::1", true},
        {"[fd00::5]", "fd00::/8", true},
        {"[fe80::1]", "fd00::/8", false},
        {"127.0.0.1", "localhost,127.0.0.0/8", true},
        {"intranet", "<local>", true},
        {"intranet.corp", "<local>", false},
        {"10.0.0.1", "<local>", false},
        {"host.corp", "host.*", true},
        {"10.0.0.1", "10.0.0.0/40", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host_bypasses_proxy(c.host, c.list), c.expected) << c.host << " / " << c.list;
    }
}

// In manual mode the servers join as "http=host:port;https=host", leaving out a port of 0, and the
// ignore list joins with ";".
TEST(InternetSettingsFromDesktop, ManualModeBecomesEnabledServersAndBypassList) {
    DesktopProxySettings desktop;
    desktop.mode = "manual";
    desktop.ignore_hosts = {"localhost", "127.0.0.0/8", "::1"};
    desktop.http_host = "web.corp";
    desktop.http_port = 3128;
    desktop.https_host = "secure.corp";
    desktop.https_port = 0;
    const auto settings = internet_settings_from_desktop(desktop);
    EXPECT_TRUE(settings.proxy_enable);
    EXPECT_EQ(settings.proxy_server, "http=web.corp:3128;https=secure.corp");
    EXPECT_EQ(settings.proxy_override, "localhost;127.0.0.0/8;::1");

    // Mode "none", and manual mode with both hosts empty, each give disabled settings.
    desktop.mode = "none";
    EXPECT_FALSE(internet_settings_from_desktop(desktop).proxy_enable);
    desktop.mode = "manual";
    desktop.http_host = desktop.https_host = "";
    EXPECT_FALSE(internet_settings_from_desktop(desktop).proxy_enable);
}

TEST(ReadInternetSettings, ReadsTheDesktopProxySchema) {
    // Skipped when the desktop proxy schema is not installed, because GSettings cannot open an
    // unknown schema.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.system.proxy", TRUE) : nullptr;
    if (!schema)
        GTEST_SKIP() << "org.gnome.system.proxy is not installed";
    g_settings_schema_unref(schema);

    // A memory backend starts from the schema defaults and never touches the user's real settings.
    GSettingsBackend* backend = g_memory_settings_backend_new();
    EXPECT_FALSE(read_internet_settings(backend).proxy_enable);  // default mode "none"

    GSettings* proxy = g_settings_new_with_backend("org.gnome.system.proxy", backend);
    // The http server keys live in a child schema, so each one needs its own GSettings on the same
    // backend.
    GSettings* http = g_settings_new_with_backend("org.gnome.system.proxy.http", backend);
    g_settings_set_string(proxy, "mode", "manual");
    const gchar* hosts[] = {"localhost", "*.corp", nullptr};
    g_settings_set_strv(proxy, "ignore-hosts", hosts);
    g_settings_set_string(http, "host", "web.corp");
    g_settings_set_int(http, "port", 3128);
    const auto settings = read_internet_settings(backend);
    EXPECT_TRUE(settings.proxy_enable);
    EXPECT_EQ(settings.proxy_server, "http=web.corp:3128");
    EXPECT_EQ(settings.proxy_override, "localhost;*.corp");
    // Both GSettings are released before the backend they were created on.
    g_object_unref(http);
    g_object_unref(proxy);
    g_object_unref(backend);
}

// ---------------------------------------------------------------------------------------------
// Error mapping

TEST(MapNetworkError, TimeOutsFirstThenConnectingThenTheClientsText) {
    // The rules in order: a timeout, whether connected or not, and a connect that failed with
    // ETIMEDOUT become NETWORK_TIMEOUT. Failures while setting up the route become NETWORK_ERROR:
    // name lookup, TLS, proxy, a 407 connect code, or a receive error before connecting. Failures
    // after connecting, with connect code 0 or 200, give the sending text with the address.
    struct Case {
        CURLcode code;
        long os_errno;
        long connect_code;
        bool connected;
        std::string expected;
    };
    const std::string sending = "error sending request for url (http://h.example/x)";
    const std::vector<Case> cases = {
        {CURLE_OPERATION_TIMEDOUT, 0, 0, true, "NETWORK_TIMEOUT"},
        {CURLE_OPERATION_TIMEDOUT, 0, 0, false, "NETWORK_TIMEOUT"},
        {CURLE_COULDNT_CONNECT, ETIMEDOUT, 0, false, "NETWORK_TIMEOUT"},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, 0, true, "NETWORK_ERROR"},
        {CURLE_COULDNT_RESOLVE_HOST, 0, 0, true, "NETWORK_ERROR"},
        {CURLE_COULDNT_RESOLVE_PROXY, 0, 0, true, "NETWORK_ERROR"},
        {CURLE_SSL_CONNECT_ERROR, 0, 0, true, "NETWORK_ERROR"},
        {CURLE_PEER_FAILED_VERIFICATION, 0, 0, true, "NETWORK_ERROR"},
        {CURLE_PROXY, 0, 0, true, "NETWORK_ERROR"},
        {CURLE_RECV_ERROR, 0, 407, true, "NETWORK_ERROR"},
        {CURLE_RECV_ERROR, 0, 0, false, "NETWORK_ERROR"},
        {CURLE_RECV_ERROR, 0, 200, true, sending},
        {CURLE_GOT_NOTHING, 0, 0, true, sending},
        {CURLE_SEND_ERROR, 0, 0, true, sending},
        {CURLE_WEIRD_SERVER_REPLY, 0, 0, true, sending},
    };
    for (const auto& c : cases) {
        // SendFailure takes the address fourth and the connected flag last, unlike the order of
        // Case.
        SendFailure failure{c.code, c.os_errno, c.connect_code, "http://h.example/x", c.connected};
        // curl_easy_strerror labels each failing row with its code's text.
        EXPECT_EQ(map_network_error(failure), c.expected) << curl_easy_strerror(c.code);
    }
}

}  // namespace
}  // namespace kestrane
