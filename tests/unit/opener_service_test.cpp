/*
 * Tests the opener service through a fixture that builds the embedded permission set and replaces
 * the real launcher with a lambda. The lambda records each (kind, target) it is asked to open and
 * returns the fixture's `failure`, so a test can see what would have been launched and can make
 * launching fail. Requests go through call_service, which waits for the reply. Further checks run
 * a service built from a narrow grant and the real gio launcher on paths that cannot be opened.
 */
#include "services/opener_service.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>

#include "permissions/permission_set.hpp"
#include "service_call.hpp"

namespace kestrane {
namespace {

using namespace test_support;

struct Launched {
    OpenTarget kind;
    std::string target;
};

class OpenerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        PermissionSetResult r = build_permission_set();
        ASSERT_TRUE(r.set) << r.error;
        set = std::move(*r.set);
        service = std::make_unique<OpenerService>(
            set, [this](OpenTarget kind, const std::string& target) {
                // The reply, and so the launch, may run on a worker thread, so `launched` is only
                // touched under this lock.
                std::lock_guard lock(mutex);
                launched.push_back({kind, target});
                // An empty optional means the launch worked. A string becomes the call's error
                // text, as the test that sets `failure` checks.
                return failure;
            });
    }

    CallResult call(const std::string& command, nlohmann::json args) {
        PageCall c;
        // The call carries the full "plugin:opener|…" key, while handle receives only the bare
        // command name.
        c.command = "plugin:opener|" + command;
        c.args = std::move(args);
        return call_service(*service, command, std::move(c));
    }

    PermissionSet set;
    std::unique_ptr<OpenerService> service;
    std::mutex mutex;
    std::vector<Launched> launched;
    // Starts empty, so every launch succeeds until a test sets it.
    std::optional<std::string> failure;
};

TEST_F(OpenerFixture, OpensOnlyMailTelephoneAndWebAddresses) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"mailto:someone@example.com", true}, {"tel:+4930123456", true},
        {"http://example.com/", true},        {"https://example.com/download?v=0.1.0#x", true},
        {"file:///etc/passwd", false},        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},   {"ftp://example.com/", false},
        {"HTTPS://example.com/", false},      {" https://example.com/", false},
        {"https:example.com", false},         {"", false},
    };
    for (const Case& c : cases) {
        launched.clear();
        const CallResult r = call("open_url", {{"url", c.url}});
        if (c.allowed) {
            EXPECT_TRUE(is_null_ok(r)) << c.url << ": " << error_of(r);
            ASSERT_EQ(launched.size(), 1u) << c.url;
            EXPECT_EQ(launched[0].kind, OpenTarget::url);
            EXPECT_EQ(launched[0].target, c.url);
        } else {
            // The refusal quotes the URL verbatim, so the empty case ends in a bare trailing
            // space.
            EXPECT_EQ(error_of(r), std::string("Not allowed to open url ") + c.url);
            EXPECT_TRUE(launched.empty()) << c.url;
        }
    }
}

TEST_F(OpenerFixture, OpensAnyPathAndPassesLauncherFailuresOn) {
    // Relative and non-ASCII paths are handed to the launcher unchanged, because the embedded
    // grant's path scope is "**".
    for (const char* path : {"/home/u/report.pdf", "/tmp/项目 report.pdf", "relative.pdf"}) {
        launched.clear();
        EXPECT_TRUE(is_null_ok(call("open_path", {{"path", path}}))) << path;
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(launched[0].kind, OpenTarget::path);
        EXPECT_EQ(launched[0].target, path);
    }
    // Once the launcher fails, both open_path and open_url return its text unchanged as the call
    // error.
    failure = "no program for this kind of file";
    EXPECT_EQ(error_of(call("open_path", {{"path", "/tmp/x.pdf"}})),
              "no program for this kind of file");
    EXPECT_EQ(error_of(call("open_url", {{"url", "https://example.com"}})),
              "no program for this kind of file");
}

TEST_F(OpenerFixture, RefusesMalformedCallsAndUnknownCommands) {
    EXPECT_EQ(error_of(call("open_url", nlohmann::json::object())), "missing url");
    // A url that is not a string is reported the same way as a missing one.
    EXPECT_EQ(error_of(call("open_url", {{"url", 42}})), "missing url");
    EXPECT_EQ(error_of(call("open_path", nlohmann::json::object())), "missing path");
    // For a command it does not take, handle must return false and must never reply. A reply would
    // trip ADD_FAILURE.
    for (const char* command : {"reveal_item_in_dir", "open", "confirm"})
        EXPECT_FALSE(service->handle(command, PageCall{}, [](CallResult) {
            ADD_FAILURE() << "replied";
        })) << command;
    EXPECT_TRUE(launched.empty());
}

TEST_F(OpenerFixture, PathScopeComesFromTheGrantAndRefusesOutsideIt) {
    const char* manifest = R"({"service": "opener", "commands": ["open_path", "open_url"]})";
    const char* capability = R"({"windows": ["main"], "permissions": [
        {"identifier": "opener:allow-open-path", "allow": [{"path": "/srv/**"}]}]})";
    PermissionSetResult r = build_permission_set_from({capability}, {manifest});
    ASSERT_TRUE(r.set) << r.error;
    OpenerService narrow(
        *r.set, [](OpenTarget, const std::string&) { return std::optional<std::string>{}; });
    EXPECT_TRUE(narrow.path_allowed("/srv/a/b.pdf"));
    EXPECT_FALSE(narrow.path_allowed("/etc/passwd"));
    EXPECT_FALSE(narrow.url_allowed("https://example.com"));
    std::promise<CallResult> p;
    narrow.handle("open_path", PageCall{.args = {{"path", "/etc/passwd"}}},
                  [&](CallResult res) { p.set_value(res); });
    EXPECT_EQ(error_of(p.get_future().get()), "Not allowed to open path /etc/passwd");
}

// Calls the real launcher, with no service or permission check in front of it, so a relative path
// fails here even though the service passes it on.
TEST(GioLauncher, ReportsWhatCannotBeOpened) {
    const std::optional<std::string> relative =
        launch_with_gio(OpenTarget::path, "relative/report.pdf");
    ASSERT_TRUE(relative.has_value());
    EXPECT_NE(relative->find("relative/report.pdf"), std::string::npos) << *relative;
    const std::optional<std::string> missing =
        launch_with_gio(OpenTarget::path, "/nonexistent-kestrane-folder/report.pdf");
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->empty());
}

}  // namespace
}  // namespace kestrane
