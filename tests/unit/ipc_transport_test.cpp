/*
 * Tests the page-call transport from both ends. parse_ipc_request and receive_ipc_request turn an
 * IpcRequest into a PageCall or a refusal IpcAnswer; receive_ipc_request also pulls the body
 * through a reader callback. preflight_answer handles CORS preflights, and answer_for turns a
 * CallResult into a response. route_call sends a PageCall to a Service or to the dispatcher, under
 * a PermissionSet. The helpers build a request that passes every check, so each case changes just
 * one thing and expects one exact refusal.
 */
#include "framework/ipc_transport.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "permissions/permission_set.hpp"

namespace kestrane {
namespace {

// The key each test passes as the expected one. page_request sends the same key, so a request
// passes the key check unless a case changes the header.
constexpr const char* kKey = "0123456789abcdefghij";

// Builds a POST that passes each check the parser makes: the call key, the local Origin and the
// local document. The command path is passed already percent-encoded, as the page sends it.
IpcRequest page_request(std::string command_path, std::string body = "{}") {
    IpcRequest r;
    r.method = "POST";
    r.uri = "ipc://localhost/" + command_path;
    r.headers = {{"Kestrane-Call-Key", kKey},
                 {"Content-Type", "application/json"},
                 {"Origin", "kestrane://localhost"}};
    r.body.assign(body.begin(), body.end());
    r.webview_uri = "kestrane://localhost/index.html";
    return r;
}

// The body bytes as text, for comparing against exact refusal messages.
std::string text_of(const IpcAnswer& a) {
    return {a.body.begin(), a.body.end()};
}

// Records a failure, without stopping, when parsing yields a call. It then returns an empty answer
// so the status and text checks fail too, instead of std::get throwing.
IpcAnswer refusal(const std::variant<PageCall, IpcAnswer>& parsed) {
    EXPECT_TRUE(std::holds_alternative<IpcAnswer>(parsed));
    return std::holds_alternative<IpcAnswer>(parsed) ? std::get<IpcAnswer>(parsed) : IpcAnswer{};
}

TEST(IpcParse, ReadsCommandBodyAndHeaders) {
    // %3A and %7C decode to ':' and '|', so the command reads plugin:window|set_title.
    auto r = page_request("plugin%3Awindow%7Cset_title", R"({"label":"main","value":"T"})");
    r.headers["X-Extra"] = "1";
    auto parsed = parse_ipc_request(r, kKey);
    ASSERT_TRUE(std::holds_alternative<PageCall>(parsed));
    const auto& call = std::get<PageCall>(parsed);
    EXPECT_EQ(call.command, "plugin:window|set_title");
    EXPECT_EQ(call.body_kind, PageCall::BodyKind::json);
    EXPECT_EQ(call.args["value"], "T");
    EXPECT_EQ(call.headers.at("x-extra"), "1");              // names in lower case
    EXPECT_EQ(call.headers.count("kestrane-call-key"), 0u);  // the key goes no further
    EXPECT_EQ(call.window_label, "main");
    EXPECT_EQ(call.origin, "kestrane://localhost");
}

TEST(IpcParse, RawBodyKeepsBytesAndHeaders) {
    // The length 3 is needed: the literal starts with a zero byte, which would otherwise end the
    // string at length 0. The 0xFF shows the raw body is kept byte for byte, not read as text.
    auto r = page_request("plugin%3Afs%7Cwrite_file", std::string("\x00\xFF\x10", 3));
    r.headers["Content-Type"] = "application/octet-stream";
    r.headers["path"] = "%2Fhome%2Fu%2Fa.pdf";
    r.headers["options"] = "undefined";
    auto parsed = parse_ipc_request(r, kKey);
    ASSERT_TRUE(std::holds_alternative<PageCall>(parsed));
    const auto& call = std::get<PageCall>(parsed);
    EXPECT_EQ(call.body_kind, PageCall::BodyKind::raw);
    EXPECT_EQ(call.raw, (std::vector<std::uint8_t>{0x00, 0xFF, 0x10}));
    EXPECT_EQ(call.headers.at("path"), "%2Fhome%2Fu%2Fa.pdf");  // services decode it themselves
    EXPECT_EQ(call.headers.at("options"), "undefined");
}

TEST(IpcParse, EmptyBodyIsAnEmptyArgumentObject) {
    auto parsed = parse_ipc_request(page_request("http_get_json", ""), kKey);
    ASSERT_TRUE(std::holds_alternative<PageCall>(parsed));
    // An empty body gives an empty object, not null, so services can index args without a check.
    EXPECT_EQ(std::get<PageCall>(parsed).args, nlohmann::json::object());
}

TEST(IpcParse, Refusals) {
    // Each case changes one field of a good request, then expects both the status and the exact
    // text.
    struct Case {
        const char* name;
        std::function<void(IpcRequest&)> change;
        int status;
        const char* text;
    };
    const Case cases[] = {
        {"no key", [](IpcRequest& r) { r.headers.erase("Kestrane-Call-Key"); }, 403,
         "refused: the call carries no call key"},
        {"wrong key",
         [](IpcRequest& r) { r.headers["Kestrane-Call-Key"] = "0123456789abcdefghiJ"; }, 403,
         "refused: wrong call key"},
        {"key of another length", [](IpcRequest& r) { r.headers["Kestrane-Call-Key"] = "x"; }, 403,
         "refused: wrong call key"},
        {"foreign origin", [](IpcRequest& r) { r.headers["Origin"] = "https://evil.example"; }, 403,
         "refused: caller outside the local origin"},
        {"origin with a look-alike host",
         [](IpcRequest& r) { r.headers["Origin"] = "kestrane://localhost.evil"; }, 403,
         "refused: caller outside the local origin"},
        {"foreign document",
         [](IpcRequest& r) {
             // Without an Origin header, the document URI alone decides. Compare
             // LocalDocumentWithoutOriginHeaderIsAccepted.
             r.headers.erase("Origin");
             r.webview_uri = "https://evil.example/";
         },
         403, "refused: caller outside the local origin"},
        {"look-alike document", [](IpcRequest& r) { r.webview_uri = "kestrane://localhostx/"; },
         403, "refused: caller outside the local origin"},
        {"GET", [](IpcRequest& r) { r.method = "GET"; }, 405, "refused: page calls must use POST"},
        {"no command", [](IpcRequest& r) { r.uri = "ipc://localhost/"; }, 400,
         "refused: the call names no command"},
        {"bad JSON",
         [](IpcRequest& r) {
             // JSON cut off after its first key.
             const std::string bad = "{\"url\":";
             r.body.assign(bad.begin(), bad.end());
         },
         400, "refused: the call's body is not valid JSON"},
    };
    // Each case starts from a fresh request, so the changes never add up.
    for (const auto& c : cases) {
        auto r = page_request("http_get_json");
        c.change(r);
        const IpcAnswer answer = refusal(parse_ipc_request(r, kKey));
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(text_of(answer), c.text) << c.name;
        EXPECT_EQ(answer.content_type, "text/plain;charset=utf-8") << c.name;
    }
}

// ru_maxrss is the process's peak resident size, in KiB on Linux. Being a high-water mark, the
// tests compare only how far the peak grew.
long peak_rss_kib() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A body of `size` zero bytes that is produced as it is read; counts what was taken.
struct EndlessBody {
    std::size_t size;
    std::size_t taken = 0;
    // Hands out zeros until size bytes have gone, then returns 0 as the end. n is clamped first,
    // so taken never passes size.
    std::ptrdiff_t operator()(std::uint8_t* buffer, std::size_t n) {
        n = std::min(n, size - taken);
        std::fill_n(buffer, n, 0);
        taken += n;
        return static_cast<std::ptrdiff_t>(n);
    }
};

TEST(IpcReceive, RefusesByTheHeadersBeforeReadingTheBody) {
    // 256 << 20 bytes is 256 MiB, far over the call body cap.
    const std::size_t huge = std::size_t{256} << 20;
    const long before = peak_rss_kib();
    // Two refusals that the headers alone decide: a missing key and a foreign origin.
    for (const char* header : {"Kestrane-Call-Key", "Origin"}) {
        auto r = page_request("plugin%3Afs%7Cwrite_file", "");
        if (std::string(header) == "Origin") {
            r.headers["Origin"] = "https://evil.example";
        } else {
            r.headers.erase(header);
        }
        EndlessBody body{huge};
        const IpcAnswer answer = refusal(receive_ipc_request(
            r, [&](std::uint8_t* b, std::size_t n) { return body(b, n); }, kKey));
        EXPECT_EQ(answer.status, 403) << header;
        EXPECT_EQ(body.taken, 0u) << header;  // not one byte of the body was read
    }
    // The peak grew by less than 16 MiB, so the body was not buffered.
    EXPECT_LT(peak_rss_kib() - before, 16 * 1024);  // KiB: the 256 MiB never reached memory
}

TEST(IpcReceive, CapsTheBodyOfAKeyedCall) {
    const std::string too_large = "refused: the call's body is larger than 64 MiB";
    auto r = page_request("plugin%3Afs%7Cwrite_file", "");
    r.headers["Content-Type"] = "application/octet-stream";

    // Announced by its length: refused before reading.
    auto announced = r;
    // One byte over the cap, announced up front.
    announced.headers["Content-Length"] = std::to_string(kMaxCallBody + 1);
    EndlessBody unread{kMaxCallBody + 1};
    const IpcAnswer early = refusal(receive_ipc_request(
        announced, [&](std::uint8_t* b, std::size_t n) { return unread(b, n); }, kKey));
    EXPECT_EQ(early.status, 413);
    EXPECT_EQ(text_of(early), too_large);
    EXPECT_EQ(unread.taken, 0u);

    // Unannounced: reading stops at the cap.
    const long before = peak_rss_kib();
    EndlessBody endless{std::size_t{256} << 20};
    const IpcAnswer late = refusal(receive_ipc_request(
        r, [&](std::uint8_t* b, std::size_t n) { return endless(b, n); }, kKey));
    EXPECT_EQ(late.status, 413);
    EXPECT_EQ(text_of(late), too_large);
    // A read may overrun the cap by up to one chunk before the cap is seen; 64 KiB is the slack
    // allowed.
    EXPECT_LE(endless.taken, kMaxCallBody + 64 * 1024);
    // 80 MiB allows the 64 MiB cap plus some slack; a body read to its end would need 256 MiB.
    EXPECT_LT(peak_rss_kib() - before, 80 * 1024);

    // At the cap, the body is the call's.
    EndlessBody fits{kMaxCallBody};
    // Exactly kMaxCallBody bytes is accepted, so the cap is inclusive.
    auto taken = receive_ipc_request(
        r, [&](std::uint8_t* b, std::size_t n) { return fits(b, n); }, kKey);
    ASSERT_TRUE(std::holds_alternative<PageCall>(taken));
    EXPECT_EQ(std::get<PageCall>(taken).raw.size(), kMaxCallBody);
}

TEST(IpcParse, LocalDocumentWithoutOriginHeaderIsAccepted) {
    auto r = page_request("http_get_json");
    // With no Origin header, the local webview_uri set by page_request is enough.
    r.headers.erase("Origin");
    EXPECT_TRUE(std::holds_alternative<PageCall>(parse_ipc_request(r, kKey)));
}

TEST(IpcPreflight, AnswersTheLocalOriginOnly) {
    IpcRequest r;
    r.method = "OPTIONS";
    r.headers = {{"Origin", "kestrane://localhost"},
                 {"Access-Control-Request-Headers", "content-type,kestrane-call-key,path"}};
    auto answer = preflight_answer(r);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 204);
    auto has = [&](const char* name, const char* value) {
        for (const auto& [n, v] : answer->headers) {
            if (n == name && v == value)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has("Access-Control-Allow-Origin", "kestrane://localhost"));
    EXPECT_TRUE(has("Access-Control-Allow-Headers", "content-type,kestrane-call-key,path"));

    r.headers["Origin"] = "https://evil.example";
    // A preflight from a foreign origin gets an answer, but a 403.
    EXPECT_EQ(preflight_answer(r)->status, 403);
    r.method = "POST";
    // A request that is not OPTIONS gets no preflight answer at all, so it is handled as a call.
    EXPECT_FALSE(preflight_answer(r));
}

TEST(IpcAnswerFor, MapsResultsToResponses) {
    auto json = answer_for(call_ok(nlohmann::json{{"a", 1}}));
    EXPECT_EQ(json.status, 200);
    EXPECT_EQ(json.content_type, "application/json");
    EXPECT_EQ(text_of(json), R"({"a":1})");

    auto null = answer_for(call_ok(nullptr));
    EXPECT_EQ(text_of(null), "null");

    auto raw = answer_for(call_bytes({1, 2, 3}));
    EXPECT_EQ(raw.content_type, "application/octet-stream");
    EXPECT_EQ(raw.body, (std::vector<std::uint8_t>{1, 2, 3}));

    auto error = answer_for(call_error("forbidden path: /etc/passwd"));
    EXPECT_GE(error.status, 400);
    EXPECT_EQ(error.content_type, "text/plain;charset=utf-8");
    EXPECT_EQ(text_of(error), "forbidden path: /etc/passwd");

    // A JSON text holding invalid UTF-8 still goes out as valid JSON.
    auto odd = answer_for(call_ok(nlohmann::json(std::string("a\xFF"))));
    // The byte 0xFF is replaced by U+FFFD, encoded EF BF BD.
    EXPECT_EQ(text_of(odd), "\"a\xEF\xBF\xBD\"");
}

// A service that records what reached it.
class RecordingService : public Service {
  public:
    explicit RecordingService(std::string name) : name_(std::move(name)) {}
    std::string_view name() const override { return name_; }
    // Records each command before deciding, then answers only "message" by echoing args. Returning
    // false otherwise lets route_call report the command as not found.
    bool handle(const std::string& command, PageCall call, Reply reply) override {
        commands.push_back(command);
        if (command != "message")
            return false;
        reply(call_ok(call.args));
        return true;
    }
    std::vector<std::string> commands;

  private:
    std::string name_;
};

class RouteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test stops here if the permission set fails to build, since every route depends on
        // it.
        auto built = build_permission_set();
        ASSERT_TRUE(built.set) << built.error;
        permissions = std::move(*built.set);
        router.permissions = &permissions;
        // Only "dialog" is registered; any other service name finds nothing.
        router.find_service = [this](std::string_view name) -> Service* {
            return name == "dialog" ? &dialog : nullptr;
        };
        // Takes only http_get_json; false means the call was not handled.
        router.dispatcher = [this](PageCall& call, Reply& reply) {
            if (call.command != "http_get_json")
                return false;
            dispatched.push_back(call.command);
            reply(call_ok("dispatched"));
            return true;
        };
    }

    // Sends a PageCall whose args are {"message":"hi"} and expects exactly one reply. A missing
    // reply turns into the "no answer" error.
    CallResult route(std::string command, std::string origin = "kestrane://localhost",
                     std::string label = "main") {
        PageCall call;
        call.command = std::move(command);
        call.args = {{"message", "hi"}};
        call.origin = std::move(origin);
        call.window_label = std::move(label);
        std::optional<CallResult> result;
        int replies = 0;
        // The reply is expected before route_call returns; otherwise replies is still 0 and the
        // check fails.
        route_call(router, std::move(call), [&](CallResult r) {
            ++replies;
            result = std::move(r);
        });
        EXPECT_EQ(replies, 1);
        return result.value_or(call_error("no answer"));
    }

    // An empty string when the result is not an error.
    static std::string error_of(const CallResult& r) {
        return std::holds_alternative<CallError>(r) ? std::get<CallError>(r).text : "";
    }

    PermissionSet permissions;
    RecordingService dialog{"dialog"};
    CallRouter router;
    std::vector<std::string> dispatched;
};

TEST_F(RouteTest, GrantedServiceCommandReachesItsService) {
    auto result = route("plugin:dialog|message");
    ASSERT_TRUE(std::holds_alternative<nlohmann::json>(result));
    EXPECT_EQ(std::get<nlohmann::json>(result)["message"], "hi");
    EXPECT_EQ(dialog.commands, std::vector<std::string>{"message"});
}

TEST_F(RouteTest, RefusalsAndUnknownNames) {
    // The dialog service exists, but confirm is not granted to this window and origin.
    EXPECT_EQ(error_of(route("plugin:dialog|confirm")),
              "Command plugin:dialog|confirm not allowed by ACL");
    EXPECT_EQ(error_of(route("plugin:dialog|message", "https://evil.example")),
              "Command plugin:dialog|message not allowed by ACL");
    EXPECT_EQ(error_of(route("plugin:dialog|message", "kestrane://localhost", "other")),
              "Command plugin:dialog|message not allowed by ACL");
    // Granted, but no registered service answers it.
    EXPECT_EQ(error_of(route("plugin:fs|scope-app-index")), "Command scope-app-index not found");
    EXPECT_EQ(error_of(route("plugin:menu|new")), "Command new not found");
    // Not a service command: the dispatcher decides.
    EXPECT_EQ(error_of(route("no_such_command")), "Command no_such_command not found");
    // Every refusal stops before Service::handle, so the dialog service saw nothing.
    EXPECT_TRUE(dialog.commands.empty());
}

TEST_F(RouteTest, HostCommandSkipsThePermissionTable) {
    // Without the plugin: prefix, the call goes to the dispatcher with no permission lookup.
    auto result = route("http_get_json");
    ASSERT_TRUE(std::holds_alternative<nlohmann::json>(result));
    EXPECT_EQ(std::get<nlohmann::json>(result), "dispatched");
}

}  // namespace
}  // namespace kestrane
