/*
 * Checks the permission set built from the embedded capability and manifests, and sets built from
 * small JSON strings. The set keeps allowed and denied keys mapped to grant records, plus command
 * scopes by integer id and global scopes by service. resolve_access turns a key, window, webview
 * and local flag into a decision with either grants or a refusal. The first tests pin the exact
 * counts and scopes of the embedded set. Later ones build sets from inline manifests to check that
 * a deny wins over a grant and that malformed input yields an error string.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "permissions/permission_set.hpp"
#include "services/fs_scope.hpp"
#include "services/fs_service.hpp"

namespace kestrane {
namespace {

using nlohmann::json;

// Builds the embedded set once per process through a function-local static. On failure it records
// a test failure and falls back to an empty set, so later checks fail on their expectations
// instead of reading an empty optional.
const PermissionSet& embedded_set() {
    static const PermissionSet set = [] {
        PermissionSetResult r = build_permission_set();
        EXPECT_TRUE(r.set.has_value()) << r.error;
        return r.set.value_or(PermissionSet{});
    }();
    return set;
}

TEST(PermissionSet, ResolvesTheCapabilityIntoTheGrantedKeys) {
    const PermissionSet& set = embedded_set();
    std::size_t records = 0;
    std::map<std::string, int> per_service;
    // Grants are grouped by key, and each key may hold several records.
    for (const auto& [key, grants] : set.allowed) {
        records += grants.size();
        ASSERT_TRUE(key.starts_with("plugin:")) << key;
        // "plugin:" is 7 characters. For "plugin:fs|read_dir", '|' sits at index 9, so substr(7,
        // 2) yields "fs".
        per_service[key.substr(7, key.find('|') - 7)]++;
        for (const GrantRecord& g : grants) {
            EXPECT_EQ(g.context, ExecutionContext::local) << key;
            EXPECT_EQ(g.windows, std::vector<std::string>{"main"}) << key;
            EXPECT_TRUE(g.webviews.empty()) << key;
        }
    }
    // The 10 extra records over the key count come from the multi table below: read_text_file adds
    // 2, and each of its 8 other entries adds 1.
    EXPECT_EQ(set.allowed.size(), 125u);
    EXPECT_EQ(records, 135u);
    EXPECT_TRUE(set.denied.empty());
    // These per-service counts sum to 125, the total key count above.
    const std::map<std::string, int> expected_per_service = {
        {"app", 8},       {"dialog", 3}, {"event", 4},   {"fs", 26},
        {"image", 5},     {"menu", 22},  {"opener", 3},  {"path", 8},
        {"resources", 1}, {"tray", 12},  {"webview", 4}, {"window", 29}};
    EXPECT_EQ(per_service, expected_per_service);

    const std::map<std::string, std::size_t> multi = {{"plugin:fs|read_text_file", 3},
                                                      {"plugin:fs|exists", 2},
                                                      {"plugin:fs|mkdir", 2},
                                                      {"plugin:fs|read_dir", 2},
                                                      {"plugin:fs|read_file", 2},
                                                      {"plugin:fs|read_text_file_lines", 2},
                                                      {"plugin:fs|read_text_file_lines_next", 2},
                                                      {"plugin:fs|write_text_file", 2},
                                                      {"plugin:opener|open_url", 2}};
    for (const auto& [key, grants] : set.allowed) {
        auto m = multi.find(key);
        EXPECT_EQ(grants.size(), m == multi.end() ? 1u : m->second) << key;
    }
    // Scope keys such as scope-app-index are granted like ordinary commands.
    for (const char* key :
         {"plugin:window|set_title", "plugin:fs|write_file", "plugin:fs|scope-app-index",
          "plugin:fs|scope-app-recursive", "plugin:dialog|open", "plugin:dialog|save",
          "plugin:dialog|message", "plugin:opener|open_path", "plugin:app|version"})
        EXPECT_TRUE(set.allowed.contains(key)) << key;
    // http_get_json is absent from allowed, yet resolve_access grants it for local calls below, so
    // that decision does not come from this map.
    for (const char* key : {"plugin:dialog|confirm", "plugin:dialog|ask", "plugin:log|log",
                            "plugin:fs|size", "plugin:window|close", "http_get_json"})
        EXPECT_FALSE(set.allowed.contains(key)) << key;
}

TEST(PermissionSet, HoldsTheScopesOfFsAndOpener) {
    const PermissionSet& set = embedded_set();
    // The embedded set has a single command scope, id 1, and only open_path's grants refer to it.
    ASSERT_EQ(set.command_scopes.size(), 1u);
    ASSERT_TRUE(set.command_scopes.contains(1));
    EXPECT_EQ(set.command_scopes.at(1).allow, (std::vector<json>{{{"path", "**"}}}));
    EXPECT_TRUE(set.command_scopes.at(1).deny.empty());
    for (const auto& [key, grants] : set.allowed) {
        for (const GrantRecord& g : grants) {
            if (key == "plugin:opener|open_path")
                EXPECT_EQ(g.command_scope, std::optional<int>(1));
            else
                EXPECT_FALSE(g.command_scope.has_value()) << key;
        }
    }

    ASSERT_EQ(set.global_scopes.size(), 2u);
    // The expected list holds each pattern twice, so merging scopes from several permissions keeps
    // duplicates.
    const std::vector<json> home = {
        {{"path", "$HOME"}}, {{"path", "$HOME/**"}}, {{"path", "$HOME"}}, {{"path", "$HOME/**"}}};
    EXPECT_EQ(set.global_scopes.at("fs").allow, home);
    EXPECT_TRUE(set.global_scopes.at("fs").deny.empty());
    const std::vector<json> urls = {
        {{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}};
    EXPECT_EQ(set.global_scopes.at("opener").allow, urls);
    EXPECT_TRUE(set.global_scopes.at("opener").deny.empty());
}

TEST(PermissionSet, DecidesByKeyWindowAndOrigin) {
    const PermissionSet& set = embedded_set();
    struct Case {
        const char* key;
        const char* window;
        const char* webview;
        bool local;
        bool allowed;
    };
    // The window name is compared case-sensitively. A webview name alone does not stand in for the
    // window, a non-local caller is refused, and a key with no command part is refused.
    const Case cases[] = {
        {"plugin:dialog|message", "main", "", true, true},
        {"plugin:dialog|message", "main", "main", true, true},
        {"plugin:dialog|message", "other", "", true, false},
        {"plugin:dialog|message", "Main", "", true, false},
        {"plugin:dialog|message", "", "main", true, false},
        {"plugin:dialog|message", "main", "", false, false},
        {"plugin:dialog|confirm", "main", "", true, false},
        {"plugin:fs|read_text_file", "main", "", true, true},
        {"plugin:fs|scope-app-index", "main", "", true, true},
        {"plugin:window|set_title", "main", "", true, true},
        {"plugin:dialog", "main", "", true, false},
        {"plugin:nosuch|thing", "main", "", true, false},
        {"http_get_json", "main", "", true, true},
        {"http_get_json", "main", "", false, false},
    };
    for (const Case& c : cases) {
        const AccessDecision d = resolve_access(set, c.key, c.window, c.webview, c.local);
        EXPECT_EQ(d.allowed(), c.allowed) << c.key << " " << c.window << " local=" << c.local;
        if (c.allowed) {
            EXPECT_TRUE(d.refusal.empty());
        } else {
            // A refusal names the full key and carries no grants.
            EXPECT_EQ(d.refusal, std::string("Command ") + c.key + " not allowed by ACL");
            EXPECT_TRUE(d.grants.empty());
        }
    }
    // An allowed decision carries every record for the key, here all three.
    EXPECT_EQ(resolve_access(set, "plugin:fs|read_text_file", "main", "", true).grants.size(), 3u);
    const AccessDecision open_path =
        resolve_access(set, "plugin:opener|open_path", "main", "", true);
    ASSERT_EQ(open_path.grants.size(), 1u);
    EXPECT_EQ(open_path.grants[0].command_scope, std::optional<int>(1));
}

TEST(PermissionSet, GrantedCommandsNoServiceAnswersAreLeftToTheCaller) {
    auto fs = std::make_shared<FsService>(
        std::make_shared<FsScope>(std::vector<std::string>{"/**"}, std::vector<std::string>{}));
    bool replied = false;
    for (const char* command :
         {"scope-app-index", "scope-app-recursive", "mkdir", "read_dir", "exists", "remove"}) {
        ASSERT_TRUE(
            resolve_access(embedded_set(), std::string("plugin:fs|") + command, "main", "", true)
                .allowed());
        EXPECT_FALSE(fs->handle(command, PageCall{}, [&](CallResult) { replied = true; }))
            << command;
    }
    EXPECT_FALSE(replied);
}

// The deny is listed after the default set that allows stop, and stop is still refused, while run
// stays allowed.
TEST(PermissionSet, ADeniedCommandWinsOverItsGrant) {
    const char* manifest = R"({"service": "demo", "commands": ["run", "stop"],
                               "default": {"permissions": ["allow-run", "allow-stop"]}})";
    const char* capability =
        R"({"windows": ["main"], "permissions": ["demo:default", "demo:deny-stop"]})";
    PermissionSetResult r = build_permission_set_from({capability}, {manifest});
    ASSERT_TRUE(r.set) << r.error;
    EXPECT_TRUE(resolve_access(*r.set, "plugin:demo|run", "main", "", true).allowed());
    EXPECT_EQ(resolve_access(*r.set, "plugin:demo|stop", "main", "", true).refusal,
              "Command plugin:demo|stop not allowed by ACL");
}

TEST(PermissionSet, MalformedDataIsAnErrorNotACrash) {
    // The "loop" set lists itself, to check that expansion ends.
    const char* manifest = R"({"service": "demo", "commands": ["run"],
                               "sets": [{"identifier": "loop", "permissions": ["loop"]}]})";
    struct Case {
        const char* capability;
        const char* error_part;
    };
    // Each case needs only to contain its error_part, not match the whole message.
    const Case cases[] = {
        {R"({"windows": ["main"], "permissions": ["demo:allow-fly"]})",
         "unknown permission allow-fly"},
        {R"({"windows": ["main"], "permissions": ["nosuch:default"]})", "unknown service"},
        {R"({"windows": ["main"], "permissions": ["allow-run"]})", "names no service"},
        {R"({"windows": [], "permissions": ["demo:allow-run"]})", "names no window"},
        {R"({"windows": ["main"], "permissions": [42]})", "neither a name"},
        {R"({"windows": ["main"], "remote": {"urls": ["https://*"]}, "permissions": []})",
         "remote"},
        {R"([1, 2)", "not a JSON object"},
    };
    for (const Case& c : cases) {
        PermissionSetResult r = build_permission_set_from({c.capability}, {manifest});
        EXPECT_FALSE(r.set.has_value()) << c.capability;
        EXPECT_NE(r.error.find(c.error_part), std::string::npos)
            << c.capability << " -> " << r.error;
    }
    // A set that names itself is expanded once, not forever.
    PermissionSetResult loop = build_permission_set_from(
        {R"({"windows": ["main"], "permissions": ["demo:loop", "demo:allow-run"]})"}, {manifest});
    ASSERT_TRUE(loop.set) << loop.error;
    // Only plugin:demo|run results, even though the loop set was named too.
    EXPECT_EQ(loop.set->allowed.size(), 1u);
    // Passing the same manifest twice is an error.
    EXPECT_FALSE(build_permission_set_from({}, {manifest, manifest}).set.has_value());
}

}  // namespace
}  // namespace kestrane
