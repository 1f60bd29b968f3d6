/*
 * These tests drive the desktop host's startup pieces through their public calls and check the
 * results against literal values. The pieces covered are page-call dispatch, the app builder's
 * service registry, the injected bridge script, navigation classification, the embedded config and
 * version parsing, the built application context, window titles and file-dialog options. Each test
 * builds its own inputs and shares no state with the others. Because of this, the embedded config,
 * package data and window icon are pinned to exact values here. The one asynchronous test waits on
 * a promise fulfilled from the reply callback, for at most ten seconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/app_builder.hpp"
#include "framework/app_context.hpp"
#include "framework/bridge_script.hpp"
#include "framework/navigation.hpp"
#include "lib.hpp"
#include "services/dialog_service.hpp"
#include "services/window_service.hpp"

namespace kestrane {
namespace {

// Each name is a near miss of the one accepted command: it differs by letter case, has a leading
// or trailing space, has a letter missing or added, is empty or carries a prefix. A refused call
// must return false, leave the command text untouched and leave the reply callable unused.
TEST(HandleInvoke, MatchesOnlyTheExactName) {
    for (const char* name : {"HTTP_GET_JSON", "Http_get_json", "http_get_json ", " http_get_json",
                             "http_get_jso", "http_get_jsonx", "", "plugin:http_get_json"}) {
        PageCall call;
        call.command = name;
        bool replied = false;
        Reply reply = [&](CallResult) { replied = true; };
        EXPECT_FALSE(handle_invoke(call, reply)) << '"' << name << '"';
        EXPECT_EQ(call.command, name);  // an unknown call is left as it was
        // The reply must still hold its callable, so a refused call does not take it.
        EXPECT_TRUE(reply);
        EXPECT_FALSE(replied);
    }
}

TEST(HandleInvoke, RunsTheHostCommandOffTheCallingThread) {
    PageCall call;
    call.command = "http_get_json";  // no url: answered by the argument check, no network
    // The promise carries the result together with the id of the thread that ran the reply, which
    // lets the test tell where the command executed.
    std::promise<std::pair<CallResult, std::thread::id>> answered;
    Reply reply = [&](CallResult r) {
        answered.set_value({std::move(r), std::this_thread::get_id()});
    };
    ASSERT_TRUE(handle_invoke(call, reply));
    auto future = answered.get_future();
    // The timeout stops a dispatch that never replies from hanging the run; ten seconds is only an
    // upper bound.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto [result, thread] = future.get();
    // The same id here would mean handle_invoke replied synchronously on the caller's thread.
    EXPECT_TRUE(thread != std::this_thread::get_id());
    ASSERT_TRUE(std::holds_alternative<CallError>(result));
    // The message nests the argument checker's own text after the failing key and command name.
    EXPECT_EQ(std::get<CallError>(result).text,
              "invalid args `url` for command `http_get_json`: command http_get_json missing "
              "required key url");
}

// A service that is only a name.
class NamedService : public Service {
  public:
    // The script string serves as a tag, so a test can tell which factory produced a given service
    // instance.
    NamedService(std::string name, std::string script)
        : name_(std::move(name)), script_(std::move(script)) {}
    std::string_view name() const override { return name_; }
    std::string page_script() const override { return script_; }
    // Refusing every command keeps these services inert; only their name and script matter to the
    // registry tests.
    bool handle(const std::string&, PageCall, Reply) override { return false; }

  private:
    std::string name_, script_;
};

// Both strings are captured by value, so the factory stays valid after the arguments are gone; it
// ignores the environment it is given.
ServiceFactory factory(std::string name, std::string tag) {
    return [name, tag](const ServiceEnv&) { return std::make_shared<NamedService>(name, tag); };
}

// Registering dialog, fs, opener and then fs again must give dialog, opener, fs. A repeated name
// drops its earlier entry and goes to the end.
TEST(AppBuilder, RegistryKeepsOrderAndReplacesByName) {
    AppBuilder builder("HelloWorldHelloWorld");
    builder.service("dialog", factory("dialog", "1"))
        .service("fs", factory("fs", "2"))
        .service("opener", factory("opener", "3"))
        .service("fs", factory("fs", "4"));  // removes the earlier fs, then appends
    std::vector<std::string> names;
    for (const auto& [name, f] : builder.services()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"dialog", "opener", "fs"}));
    const AppContext* none = nullptr;
    ServiceEnv env{*none, {}};
    // The last entry's factory yields script "4", so the second fs registration replaced the
    // factory as well as the position.
    EXPECT_EQ(builder.services().back().second(env)->page_script(), "4");
}

// A default builder must make a twenty-character call key, refuse a known command name in its
// dispatcher, and return false from its setup step.
TEST(AppBuilder, DefaultsRefuseEveryNameAndSetUpCleanly) {
    AppBuilder builder;
    EXPECT_EQ(builder.call_key().size(), 20u);
    // Two fresh builders must differ, so the default key is produced per builder and is not a
    // constant.
    EXPECT_NE(builder.call_key(), AppBuilder().call_key());
    PageCall call;
    call.command = "http_get_json";
    Reply reply = [](CallResult) {};
    EXPECT_FALSE(builder.dispatcher()(call, reply));
    EXPECT_FALSE(builder.setup_step()());
}

TEST(BridgeScript, CarriesKeyLabelAndServiceScriptsInOrder) {
    // The key mixes angle brackets, both quote kinds, a backslash and an ampersand to show how it
    // is quoted into the script.
    const std::string script =
        bridge_script("a<b>\"c'\\d&e12345678", "main", {"/*dialog*/", "", "/*opener*/"});
    // Only the double quote and the backslash come out escaped, as \" and \\; the other characters
    // appear unchanged inside the string literal.
    EXPECT_NE(script.find(R"(const callKey = "a<b>\"c'\\d&e12345678";)"), std::string::npos);
    EXPECT_NE(script.find(R"(const label = "main";)"), std::string::npos);
    const auto dialog = script.find("/*dialog*/");
    const auto opener = script.find("/*opener*/");
    const auto globals = script.find(R"(Object.defineProperty(window, "invoke")");
    ASSERT_NE(dialog, std::string::npos);
    ASSERT_NE(opener, std::string::npos);
    EXPECT_LT(globals, dialog);  // services may call invoke from their scripts
    // Service scripts keep the order they were passed in, and an empty script in the middle is
    // accepted.
    EXPECT_LT(dialog, opener);
    EXPECT_NE(script.find("\"isDesktopHost\""), std::string::npos);
    EXPECT_NE(script.find("ipc://localhost/"), std::string::npos);
}

TEST(Navigation, NeverLeavesTheLocalOrigin) {
    struct Case {
        const char* uri;
        NavigationDecision decision;
    };
    // The local scheme is allowed only when the host is exactly localhost, with or without a path
    // or fragment. Http and https go out to the system whatever their case. Every other scheme,
    // including the ipc endpoint and an http URI without //, is refused.
    const Case cases[] = {
        {"kestrane://localhost/index.html", NavigationDecision::allow},
        {"kestrane://localhost/", NavigationDecision::allow},
        {"kestrane://localhost", NavigationDecision::allow},
        {"kestrane://localhost/#/help", NavigationDecision::allow},
        {"kestrane://localhost.evil/", NavigationDecision::refuse},
        {"kestrane://other/", NavigationDecision::refuse},
        {"https://kestrane.example/download", NavigationDecision::open_externally},
        {"HTTP://example.com/", NavigationDecision::open_externally},
        {"http:example.com", NavigationDecision::refuse},
        {"file:///etc/passwd", NavigationDecision::refuse},
        {"javascript:alert(1)", NavigationDecision::refuse},
        {"data:text/html,<p>x</p>", NavigationDecision::refuse},
        {"about:blank", NavigationDecision::refuse},
        {"ipc://localhost/http_get_json", NavigationDecision::refuse},
        {"mailto:someone@example.com", NavigationDecision::refuse},
    };
    // Streaming the URI into each failure shows which case broke.
    for (const auto& c : cases) EXPECT_EQ(classify_navigation(c.uri), c.decision) << c.uri;
}

TEST(AppConfig, EmbeddedRecordDescribesTheMainWindow) {
    AppConfig config = parse_app_config(embedded_app_config());
    EXPECT_EQ(config.identifier, "com.kestrane.desktop");
    EXPECT_EQ(config.product_name, "Kestrane");
    EXPECT_EQ(config.version, "0.1.0");
    // No content security policy is set in the embedded record.
    EXPECT_FALSE(config.csp);
    EXPECT_EQ(config.dev_url.port, 5173);
    EXPECT_EQ(
        config.installer_icons,
        (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                  "icons/icon.icns", "icons/icon.ico"}));
    ASSERT_EQ(config.windows.size(), 1u);
    const WindowConfig& w = config.windows.front();
    EXPECT_EQ(w.label, "main");
    EXPECT_TRUE(w.create);
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Kestrane Calculator");
    EXPECT_EQ(w.width, 800);
    EXPECT_EQ(w.height, 600);
    // No window x position is set in the embedded record.
    EXPECT_FALSE(w.x);
    EXPECT_FALSE(w.center);
    EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable && w.decorations);
    EXPECT_FALSE(w.use_https_scheme);
    EXPECT_FALSE(w.incognito);
    EXPECT_FALSE(w.zoom_hotkeys_enabled);
    EXPECT_FALSE(w.devtools);
    // The embedded record does not ask for a fixed runtime, so no folder is derived even when an
    // install folder is supplied.
    EXPECT_FALSE(fixed_runtime_folder(config, "/opt/kestrane"));
}

// Input that is not JSON, and a record with only an identifier, must both throw.
TEST(AppConfig, MalformedRecordsFail) {
    EXPECT_THROW(parse_app_config("not json"), std::runtime_error);
    EXPECT_THROW(parse_app_config(R"({"identifier":"x"})"), std::runtime_error);
    // VERSION and DEV are placeholders; the lambda below swaps each one once for a test value.
    const std::string base = R"({"identifier":"x","productName":"P","version":"VERSION",
        "build":{"devUrl":"DEV"},"app":{"windows":[{"label":"main"}]}})";
    auto with = [&](std::string version, std::string dev) {
        std::string text = base;
        // The lengths 7 and 3 match the placeholder words, so only the placeholder text is
        // replaced.
        text.replace(text.find("VERSION"), 7, version);
        text.replace(text.find("DEV"), 3, dev);
        return text;
    };
    EXPECT_NO_THROW(parse_app_config(with("1.2.3", "http://localhost:5173/")));
    // A two-part version is rejected.
    EXPECT_THROW(parse_app_config(with("1.2", "http://localhost:5173/")), std::runtime_error);
    // The dev URL must parse, have a host, and carry a port within range; 99999 is above 65535.
    EXPECT_THROW(parse_app_config(with("1.2.3", "not a url")), std::runtime_error);
    EXPECT_THROW(parse_app_config(with("1.2.3", "http://:5173/")), std::runtime_error);
    EXPECT_THROW(parse_app_config(with("1.2.3", "http://localhost:99999/")), std::runtime_error);
}

// A folder is derived only when the install mode is fixedRuntime; the relative path is then joined
// under the install folder.
TEST(AppConfig, FixedRuntimeFolderOnlyWhenAsked) {
    AppConfig config;
    config.webview_install_mode = "fixedRuntime";
    config.fixed_runtime_path = "runtime/webview";
    // "/opt/kestrane" joined with "runtime/webview" gives "/opt/kestrane/runtime/webview".
    EXPECT_EQ(fixed_runtime_folder(config, "/opt/kestrane"), "/opt/kestrane/runtime/webview");
    config.webview_install_mode = "downloadBootstrapper";
    EXPECT_FALSE(fixed_runtime_folder(config, "/opt/kestrane"));
}

TEST(SemVer, ParsesStrictly) {
    auto v = parse_semver("0.1.0");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->major, 0u);
    EXPECT_EQ(v->minor, 1u);
    EXPECT_EQ(v->patch, 0u);
    // The pre-release part after '-' and the build part after '+' are stored without their
    // separators.
    auto pre = parse_semver("1.2.3-rc.1+build.5");
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->pre_release, "rc.1");
    EXPECT_EQ(pre->build, "build.5");
    // Rejected cases: empty input, fewer than three parts, a leading zero, a non-digit, an empty
    // pre-release and an empty middle part.
    for (const char* bad : {"", "1", "1.2", "01.2.3", "1.2.x", "1.2.3-", "a.b.c", "1..3"}) {
        EXPECT_FALSE(parse_semver(bad)) << bad;
    }
}

TEST(AppContext, BuildsFromTheEmbeddedData) {
    // The context is built from an empty asset table, so every value checked here must come from
    // embedded data.
    AppContext context = context_thread_body(AssetTable());
    EXPECT_EQ(context.package.name, "Kestrane");
    EXPECT_EQ(context.package.description, "Kestrane 计算（Kestrane）");
    EXPECT_EQ(context.package.host_package_name, "app");
    EXPECT_EQ(context.package.version.minor, 1u);
    EXPECT_FALSE(context.package.authors.empty());
    // 4096 bytes is 32 × 32 pixels at four bytes each.
    EXPECT_EQ(context.default_window_icon.rgba.size(), 4096u);
    // The icon: transparent at the very corner, opaque white near the middle of the top edge.
    const auto& px = context.default_window_icon.rgba;
    // Byte 3 is the alpha of the first pixel.
    EXPECT_EQ(px[3], 0);
    // The offset is (row × 32 + column) × 4; row 1, column 16 gives byte 192, with alpha at byte
    // 195.
    const std::size_t top_middle = (1 * 32 + 16) * 4;
    EXPECT_EQ(px[top_middle + 3], 255);
    EXPECT_EQ(px[top_middle], 255);
    EXPECT_FALSE(context.permissions.allowed.empty());
}

TEST(WindowService, SetsTheTitleOfTheNamedWindow) {
    std::vector<std::pair<std::string, std::string>> titles;
    // The setter reports false for any label other than main, which stands for a window that
    // cannot be found.
    WindowService service([&](std::string_view label, const std::string& title) {
        if (label != "main")
            return false;
        titles.emplace_back(label, title);
        return true;
    });
    // The helper returns whether handle took the command, and the reply it received, or an empty
    // optional if it never replied.
    auto call = [&](const std::string& command, nlohmann::json args) {
        PageCall c;
        c.args = std::move(args);
        std::optional<CallResult> result;
        bool taken =
            service.handle(command, std::move(c), [&](CallResult r) { result = std::move(r); });
        return std::make_pair(taken, result);
    };
    auto [taken, result] = call("set_title", {{"label", "main"}, {"value", "Kestrane 计算"}});
    EXPECT_TRUE(taken);
    ASSERT_TRUE(result && std::holds_alternative<nlohmann::json>(*result));
    EXPECT_EQ(titles.back().second, "Kestrane 计算");

    // A missing value key must come back as an error that names the key.
    auto missing = call("set_title", {{"label", "main"}}).second;
    ASSERT_TRUE(missing && std::holds_alternative<CallError>(*missing));
    EXPECT_NE(std::get<CallError>(*missing).text.find("missing required key value"),
              std::string::npos);
    // When the setter refuses the label, the reply must be an error.
    auto other = call("set_title", {{"label", "other"}, {"value", "x"}}).second;
    ASSERT_TRUE(other && std::holds_alternative<CallError>(*other));
    // handle must return false for the title command.
    EXPECT_FALSE(call("title", nlohmann::json::object()).first);  // not answered here
}

TEST(DialogOptions, ReadsFiltersAndDefaultPath) {
    // Bad filter entries are partly dropped. The non-object 7 goes, and so do the number and the
    // empty string among the extensions. The leading dot of ".pdf" is stripped.
    auto options = parse_file_dialog_options(nlohmann::json::parse(R"({"options":{
        "title":"Save project","defaultPath":"/home/u/p.kestrane.json","multiple":false,
        "filters":[{"name":"Kestrane","extensions":["kestrane.json","json"]},
                   {"name":"bad","extensions":[".pdf", 3, ""]}, 7]}})"));
    EXPECT_EQ(options.title, "Save project");
    EXPECT_EQ(options.default_path, "/home/u/p.kestrane.json");
    ASSERT_EQ(options.filters.size(), 2u);
    EXPECT_EQ(options.filters[0].extensions, (std::vector<std::string>{"kestrane.json", "json"}));
    EXPECT_EQ(options.filters[1].extensions, std::vector<std::string>{"pdf"});
    // With no options object, default_path stays unset.
    EXPECT_FALSE(parse_file_dialog_options(nlohmann::json::object()).default_path);
}

TEST(DialogOptions, SplitsDefaultPaths) {
    // Only an absolute path names a folder; anything else, a project's name say, is a name
    // alone, whose slashes no file name can hold.
    const struct {
        std::string_view path, folder, name;
    } cases[] = {
        {"/home/u/reports/chain.pdf", "/home/u/reports", "chain.pdf"},
        {"/a.pdf", "/", "a.pdf"},
        {"Untitled Project.kestrane.json", "", "Untitled Project.kestrane.json"},
        {"Gearbox ⌀25 H7/k6 — PLM-PRJ-0042.kestrane.json", "",
         "Gearbox ⌀25 H7_k6 — PLM-PRJ-0042.kestrane.json"},
        {"reports/a/b.pdf", "", "reports_a_b.pdf"},
    };
    for (const auto& c : cases) {
        const auto parts = split_default_path(c.path);
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
    }
}

// The first extension of the first filter is appended only when the last path part has no
// extension.
TEST(DialogOptions, AppendsTheFirstExtensionToATypedNameWithoutOne) {
    const std::vector<FileFilter> project = {{"Kestrane", {"kestrane.json", "json"}}};
    const std::vector<FileFilter> pdf = {{"PDF", {"pdf"}}};
    EXPECT_EQ(with_default_extension("/home/u/plan", project), "/home/u/plan.kestrane.json");
    EXPECT_EQ(with_default_extension("/home/u/plan", pdf), "/home/u/plan.pdf");
    // A trailing dot is not doubled: "plan." becomes "plan.pdf".
    EXPECT_EQ(with_default_extension("/home/u/plan.", pdf), "/home/u/plan.pdf");
    // "json" matches the filter's second extension, so the name is kept as it is.
    EXPECT_EQ(with_default_extension("/home/u/plan.json", project), "/home/u/plan.json");
    // A dot in a folder name does not count as an extension.
    EXPECT_EQ(with_default_extension("/home/u/a.b/plan", pdf), "/home/u/a.b/plan.pdf");
    // A name that only starts with a dot still counts as having no extension.
    EXPECT_EQ(with_default_extension("/home/u/.hidden", pdf), "/home/u/.hidden.pdf");
    // With no filters there is nothing to append, so the path is returned unchanged.
    EXPECT_EQ(with_default_extension("/home/u/plan", {}), "/home/u/plan");
}

TEST(DialogOptions, FilterGlobsIgnoreLetterCase) {
    // Each letter becomes a class holding both of its cases.
    EXPECT_EQ(extension_glob("pdf"), "*.[pP][dD][fF]");
    EXPECT_EQ(extension_glob("kestrane.json"),
              "*.[kK][eE][sS][tT][rR][aA][nN][eE].[jJ][sS][oO][nN]");
    // A non-letter such as '*' is bracketed alone, so it matches only a literal star.
    EXPECT_EQ(extension_glob("a*"), "*.[aA][*]");
}

}  // namespace
}  // namespace kestrane
