/*
 * Tests the file-system service on a throwaway tree under /tmp. It covers FsScope's admission of
 * paths, the read_text_file, stat, write_text_file and write_file commands with their exact error
 * texts, and the write machinery beneath them: temporary files, locate_file and the openat2
 * switch. Each test gets a fresh FsFixture whose scope is built from the embedded permission set,
 * with root/home as the home folder. Calls go through call_service as the page sends them: write
 * paths travel percent-encoded in a header and the body as raw bytes. Tests that flip process-wide
 * settings (openat2, anonymous temporaries, umask, file-size limit) set them back before they end.
 */
#include "services/fs_service.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "permissions/permission_set.hpp"
#include "service_call.hpp"
#include "services/file_access.hpp"
#include "services/fs_scope.hpp"
#include "services/temporary_file.hpp"

namespace kestrane {
namespace {

namespace stdfs = std::filesystem;
using namespace test_support;
using Bytes = std::vector<std::uint8_t>;

// Reads the whole file as bytes. A missing file gives an empty string.
std::string read_all(const stdfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Truncates before writing, so the file holds exactly the given text.
void write_plain(const stdfs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

Bytes bytes_of(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// Encodes like the page's encodeURIComponent.
std::string uri_component(std::string_view s) {
    // Each byte outside letters, digits and "-_.!~*'()" becomes %XX in upper-case hex. For
    // example, "a b/ü" gives "a%20b%2F%C3%BC".
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) ||
            std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A temporary tree: root/home (the home folder, as the permission set's "$HOME") and
// root/outside, with the scope built from the embedded permission set.
class FsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kestrane-fs-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        // The path is resolved because /tmp may itself be a link. Expected paths then compare
        // equal to the resolved ones the scope returns.
        root = stdfs::canonical(tmpl);
        home = root / "home";
        outside = root / "outside";
        stdfs::create_directories(home / "sub");
        stdfs::create_directories(outside);
        PermissionSetResult r = build_permission_set();
        ASSERT_TRUE(r.set) << r.error;
        // The scope is shared with the service. A test that calls allow_chosen on it changes what
        // the service accepts.
        scope = FsScope::from_permissions(*r.set, home.string());
        service = std::make_unique<FsService>(scope);
    }
    void TearDown() override {
        std::error_code ec;
        // Gives the owner full access again on root and on every real folder below it, so
        // remove_all can enter folders a test made read-only. Links are skipped and every error is
        // ignored.
        stdfs::permissions(root, stdfs::perms::owner_all, stdfs::perm_options::add, ec);
        for (auto& entry : stdfs::recursive_directory_iterator(root, ec))
            if (entry.is_directory(ec) && !entry.is_symlink(ec))
                stdfs::permissions(entry.path(), stdfs::perms::owner_all, stdfs::perm_options::add,
                                   ec);
        stdfs::remove_all(root, ec);
    }

    // Runs the command through call_service and returns its result.
    CallResult call(const std::string& command, PageCall c) {
        return call_service(*service, command, std::move(c));
    }

    CallResult read(const std::string& path) {
        PageCall c;
        c.command = "plugin:fs|read_text_file";
        c.args = {{"path", path}};
        return call("read_text_file", std::move(c));
    }

    CallResult stat(const std::string& path) {
        PageCall c;
        c.command = "plugin:fs|stat";
        c.args = {{"path", path}};
        return call("stat", std::move(c));
    }

    // Sends the body as raw bytes. The path goes percent-encoded in the "path" header and the
    // options as text in the "options" header. "undefined" is the default, the text the page sends
    // when it gives no options.
    CallResult write(const std::string& path, std::string_view body,
                     const std::string& command = "write_text_file",
                     const std::string& options = "undefined") {
        PageCall c;
        c.command = "plugin:fs|" + command;
        c.body_kind = PageCall::BodyKind::raw;
        c.raw = bytes_of(body);
        c.headers = {{"path", uri_component(path)}, {"options", options}};
        return call(command, std::move(c));
    }

    // Sorted file names of one folder. Tests compare the list exactly, so any leftover temporary
    // file shows up as an extra name.
    std::vector<std::string> names_in(const stdfs::path& dir) {
        std::vector<std::string> names;
        for (auto& e : stdfs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    stdfs::path root, home, outside;
    std::shared_ptr<FsScope> scope;
    std::unique_ptr<FsService> service;
};

// Each case is a path and whether the scope allows it. Dots and doubled slashes fold inside home.
// A link that stays in home is allowed. Links out of home, dangling links out, link loops,
// relative paths, a sibling folder and any climb above home are refused.
TEST_F(FsFixture, ScopeRefusesEveryWayOutOfTheHomeFolder) {
    write_plain(home / "file.txt", "x");
    write_plain(outside / "secret.txt", "s");
    write_plain(root / "secret", "s");
    stdfs::create_directory_symlink(outside, home / "out");
    stdfs::create_symlink(outside / "secret.txt", home / "link-to-secret");
    stdfs::create_symlink(outside / "new.txt", home / "dangling-out");
    stdfs::create_symlink(home / "file.txt", home / "link-in");
    stdfs::create_symlink(home / "loop2", home / "loop1");
    stdfs::create_symlink(home / "loop1", home / "loop2");
    stdfs::create_directories(root / "home2");

    const std::string h = home.string();
    struct Case {
        std::string path;
        bool allowed;
    };
    const Case cases[] = {
        {h, true},
        {h + "/", true},
        {h + "/file.txt", true},
        {h + "/not-yet.kestrane.json", true},
        {h + "/sub/deeper/not-yet.json", true},
        {h + "/sub/../file.txt", true},
        {h + "/./sub/./../file.txt", true},
        {h + "//sub//x", true},
        {h + "/link-in", true},
        {h + "/..", false},
        {h + "/../outside/secret.txt", false},
        {h + "/sub/../../outside/secret.txt", false},
        {h + "/missing/../../outside/secret.txt", false},
        {h + "/out", false},
        {h + "/out/secret.txt", false},
        {h + "/out/new.txt", false},
        {h + "/link-to-secret", false},
        {h + "/dangling-out", false},
        {h + "/out/../secret", false},  // ".." after a link climbs from the link's target
        {h + "/loop1", false},
        {root.string() + "/home2/x", false},
        {outside.string() + "/secret.txt", false},
        {"/", false},
        {"", false},
        {"file.txt", false},
        {"home/file.txt", false},
        {"./file.txt", false},
        {"~/file.txt", false},
        {h + std::string("/a\0/../../outside/secret.txt", 28), false},
    };
    for (const Case& c : cases) EXPECT_EQ(scope->allows(c.path), c.allowed) << c.path;

    // A percent-escape is a literal name here: it names a folder "%2e%2e" inside home.
    const std::string escaped = h + "/%2e%2e/outside/secret.txt";
    // admit returns the path it will operate on, so a path without links comes back unchanged.
    ASSERT_TRUE(scope->admit(escaped));
    EXPECT_EQ(*scope->admit(escaped), escaped);
    // The operation runs on the resolved path.
    EXPECT_EQ(*scope->admit(h + "/link-in"), h + "/file.txt");
}

// allow_chosen admits only that one file, under any spelling that resolves to it. Its folder and
// its siblings stay refused, and a relative path is never admitted.
TEST_F(FsFixture, ScopeAdmitsAChosenFileOnlyAfterItWasChosen) {
    const std::string chosen = (outside / "chosen.kestrane.json").string();
    EXPECT_FALSE(scope->allows(chosen));
    scope->allow_chosen(chosen);
    EXPECT_TRUE(scope->allows(chosen));
    EXPECT_TRUE(scope->allows(outside.string() + "/./sub/../chosen.kestrane.json"));
    EXPECT_FALSE(scope->allows((outside / "other.json").string()));
    EXPECT_FALSE(scope->allows(outside.string()));
    scope->allow_chosen("relative.json");
    EXPECT_FALSE(scope->allows("relative.json"));
}

// Glob characters in the home path are taken literally. "we*ird[1]?" read as a pattern would match
// "weXXird1Z" ('*' takes "XX", "[1]" takes '1', '?' takes 'Z'), yet files in that folder are
// refused. An empty home path admits nothing.
TEST_F(FsFixture, ScopeTakesTheHomeFolderNameLiterally) {
    const stdfs::path odd = root / "we*ird[1]?";
    const stdfs::path lookalike = root / "weXXird1Z";
    stdfs::create_directories(odd);
    stdfs::create_directories(lookalike);
    PermissionSetResult r = build_permission_set();
    ASSERT_TRUE(r.set);
    auto s = FsScope::from_permissions(*r.set, odd.string());
    EXPECT_TRUE(s->allows((odd / "f.json").string()));
    EXPECT_FALSE(s->allows((lookalike / "f.json").string()));

    // A home folder reached through a link is the folder it leads to.
    stdfs::create_directory_symlink(home, root / "home-link");
    auto linked = FsScope::from_permissions(*r.set, (root / "home-link").string());
    EXPECT_TRUE(linked->allows((home / "f.json").string()));
    EXPECT_FALSE(linked->allows((outside / "f.json").string()));
    EXPECT_FALSE(FsScope::from_permissions(*r.set, "")->allows((home / "f.json").string()));
}

TEST_F(FsFixture, ReadsTheFileBytesUnchanged) {
    // The explicit length keeps the NUL byte. The read must return invalid UTF-8 and NUL bytes as
    // stored, and an empty file as empty bytes.
    const std::string content("{\"a\":1}\n\xff\x00\xe4\xb8\xad", 12);
    write_plain(home / "p.kestrane.json", content);
    CallResult r = read((home / "p.kestrane.json").string());
    ASSERT_TRUE(std::holds_alternative<Bytes>(r)) << error_of(r);
    EXPECT_EQ(std::get<Bytes>(r), bytes_of(content));

    write_plain(home / "empty.json", "");
    CallResult empty = read((home / "empty.json").string());
    ASSERT_TRUE(std::holds_alternative<Bytes>(empty));
    EXPECT_TRUE(std::get<Bytes>(empty).empty());
}

TEST_F(FsFixture, ReadRefusalsCarryTheirTexts) {
    write_plain(outside / "p.json", "{}");
    const std::string out = (outside / "p.json").string();
    const std::string missing = (home / "missing.json").string();
    const std::string dir = (home / "sub").string();
    // The texts are fixed: "forbidden path: " for a path the scope refuses, "failed to open file"
    // for an open error, and "failed to read file as text" when a read fails, as for a folder. The
    // last two carry the system's error text.
    EXPECT_EQ(error_of(read(out)), "forbidden path: " + out);
    EXPECT_EQ(error_of(read("p.json")), "forbidden path: p.json");
    EXPECT_EQ(error_of(read(missing)),
              "failed to open file at path: " + missing + " with error: No such file or directory");
    EXPECT_EQ(error_of(read(dir)),
              "failed to read file as text at path: " + dir + " with error: Is a directory");

    PageCall no_path;
    // A call without a path argument is refused before the scope is asked.
    EXPECT_EQ(error_of(call("read_text_file", std::move(no_path))), "missing file path");

    // After the file is chosen, the same path that was forbidden above is read.
    scope->allow_chosen(out);
    CallResult chosen = read(out);
    ASSERT_TRUE(std::holds_alternative<Bytes>(chosen)) << error_of(chosen);
    EXPECT_EQ(std::get<Bytes>(chosen), bytes_of("{}"));
}

// The page asks for a file's size before it reads it, and refuses one too large for it
// unread: the answer is the size on disk, however large, and comes without reading the file.
TEST_F(FsFixture, StatAnswersTheSizeWithoutReadingTheFile) {
    write_plain(home / "p.kestrane.json", "{\"chains\":[]}");
    const stdfs::path huge = home / "huge.kestrane.json";
    write_plain(huge, "");
    // 200'000'000 bytes; the answer must report this size exactly.
    stdfs::resize_file(huge, 200'000'000);  // sparse: nothing of it is on disk to read
    stdfs::create_symlink("p.kestrane.json", home / "link.json");
    ::chmod(huge.c_str(), 0200);  // not even readable: a read would fail, the size does not
    struct Case {
        stdfs::path path;
        nlohmann::json answer;
    };
    // Each expected answer has exactly these four keys, compared as whole JSON. The link's answer
    // has isSymlink false because it describes the file the link leads to.
    const Case cases[] = {
        {home / "p.kestrane.json",
         {{"isFile", true}, {"isDirectory", false}, {"isSymlink", false}, {"size", 13}}},
        {huge,
         {{"isFile", true}, {"isDirectory", false}, {"isSymlink", false}, {"size", 200'000'000}}},
        // A link is followed as the scope follows it: the answer is its target's.
        {home / "link.json",
         {{"isFile", true}, {"isDirectory", false}, {"isSymlink", false}, {"size", 13}}},
    };
    for (const Case& c : cases) {
        const CallResult r = stat(c.path.string());
        ASSERT_TRUE(std::holds_alternative<nlohmann::json>(r)) << c.path << ": " << error_of(r);
        EXPECT_EQ(std::get<nlohmann::json>(r), c.answer) << c.path;
    }
    const CallResult dir = stat((home / "sub").string());
    ASSERT_TRUE(std::holds_alternative<nlohmann::json>(dir)) << error_of(dir);
    EXPECT_EQ(std::get<nlohmann::json>(dir)["isDirectory"], true);
    EXPECT_EQ(std::get<nlohmann::json>(dir)["isFile"], false);
}

// A link from home to outside is refused like the outside path itself. A missing file and a
// missing parent folder both give the metadata error with "No such file or directory". A path that
// is not a string counts as missing.
TEST_F(FsFixture, StatRefusalsCarryTheirTexts) {
    write_plain(outside / "p.json", "{}");
    stdfs::create_symlink(outside / "p.json", home / "out.json");
    const std::string out = (outside / "p.json").string();
    const std::string via_link = (home / "out.json").string();
    const std::string missing = (home / "missing.json").string();
    EXPECT_EQ(error_of(stat(out)), "forbidden path: " + out);
    EXPECT_EQ(error_of(stat(via_link)), "forbidden path: " + via_link);
    EXPECT_EQ(error_of(stat("p.json")), "forbidden path: p.json");
    EXPECT_EQ(error_of(stat(missing)), "failed to get metadata of path: " + missing +
                                           " with error: No such file or directory");
    EXPECT_EQ(error_of(stat((home / "nowhere" / "p.json").string())),
              "failed to get metadata of path: " + (home / "nowhere" / "p.json").string() +
                  " with error: No such file or directory");
    PageCall no_path;
    EXPECT_EQ(error_of(call("stat", std::move(no_path))), "missing file path");
    PageCall not_text;
    not_text.args = {{"path", 7}};
    EXPECT_EQ(error_of(call("stat", std::move(not_text))), "missing file path");

    // A file picked in a dialog outside the home folder is answered like the read.
    scope->allow_chosen(out);
    const CallResult chosen = stat(out);
    ASSERT_TRUE(std::holds_alternative<nlohmann::json>(chosen)) << error_of(chosen);
    EXPECT_EQ(std::get<nlohmann::json>(chosen)["size"], 2);
}

// The name holds a space, CJK characters and '#', all carried through the encoded header. Each
// write replaces the whole file, so a shorter or empty text leaves nothing of the old one. The
// final listing shows that no temporary file is left beside the target.
TEST_F(FsFixture, WritesReplaceTheWholeFile) {
    const stdfs::path target = home / "Projekt 项目 #1.kestrane.json";
    EXPECT_TRUE(is_null_ok(write(target.string(), "a long first version of the text")));
    EXPECT_EQ(read_all(target), "a long first version of the text");
    EXPECT_TRUE(is_null_ok(write(target.string(), "short")));
    EXPECT_EQ(read_all(target), "short");
    EXPECT_TRUE(is_null_ok(write(target.string(), "")));
    EXPECT_EQ(read_all(target), "");

    const std::string pdf("%PDF-1.7\n\x00\x01\xff", 12);
    EXPECT_TRUE(is_null_ok(write((home / "r.pdf").string(), pdf, "write_file")));
    EXPECT_EQ(read_all(home / "r.pdf"), pdf);
    EXPECT_EQ(names_in(home),
              (std::vector<std::string>{"Projekt 项目 #1.kestrane.json", "r.pdf", "sub"}));
}

TEST_F(FsFixture, WritesKeepModeBitsAndFollowLinks) {
    // A new file gets 0666 masked by the umask: 0666 & ~027 = 0640.
    const mode_t old_mask = ::umask(027);
    EXPECT_TRUE(is_null_ok(write((home / "new.json").string(), "n")));
    EXPECT_EQ(stdfs::status(home / "new.json").permissions(), static_cast<stdfs::perms>(0640));
    ::umask(old_mask);

    // An existing file keeps its own mode (0604 here) instead of getting the umask's.
    write_plain(home / "kept.json", "old");
    ::chmod((home / "kept.json").c_str(), 0604);
    EXPECT_TRUE(is_null_ok(write((home / "kept.json").string(), "new")));
    EXPECT_EQ(read_all(home / "kept.json"), "new");
    EXPECT_EQ(stdfs::status(home / "kept.json").permissions(), static_cast<stdfs::perms>(0604));

    // Writing through a link changes the file the link leads to and leaves the link itself in
    // place.
    write_plain(home / "sub" / "real.json", "old");
    stdfs::create_symlink("sub/real.json", home / "link.json");
    EXPECT_TRUE(is_null_ok(write((home / "link.json").string(), "through")));
    EXPECT_TRUE(stdfs::is_symlink(home / "link.json"));
    EXPECT_EQ(read_all(home / "sub" / "real.json"), "through");

    // A link out of home is refused and nothing is written behind it.
    write_plain(outside / "victim.json", "untouched");
    stdfs::create_symlink(outside / "victim.json", home / "evil.json");
    const std::string evil = (home / "evil.json").string();
    EXPECT_EQ(error_of(write(evil, "x")), "forbidden path: " + evil);
    EXPECT_EQ(read_all(outside / "victim.json"), "untouched");
}

// write_file also takes a JSON array of byte values. Anything else is refused with the same text:
// an object, a member above 255, a non-number member, or a string body. A refused body leaves the
// file as it was.
TEST_F(FsFixture, WriteBodyAndHeaderRefusals) {
    const std::string target = (home / "t.json").string();
    auto json_call = [&](nlohmann::json body) {
        PageCall c;
        c.args = std::move(body);
        c.headers = {{"path", uri_component(target)}, {"options", "undefined"}};
        return call("write_file", std::move(c));
    };
    EXPECT_TRUE(is_null_ok(json_call(nlohmann::json::array({104, 105}))));
    EXPECT_EQ(read_all(target), "hi");
    EXPECT_EQ(error_of(json_call(nlohmann::json::object({{"data", "x"}}))),
              "unexpected invoke body");
    EXPECT_EQ(error_of(json_call(nlohmann::json::array({104, 256}))), "unexpected invoke body");
    EXPECT_EQ(error_of(json_call(nlohmann::json::array({104, "i"}))), "unexpected invoke body");
    EXPECT_EQ(error_of(json_call("text")), "unexpected invoke body");
    EXPECT_EQ(read_all(target), "hi");

    PageCall no_path;
    no_path.body_kind = PageCall::BodyKind::raw;
    no_path.raw = bytes_of("x");
    EXPECT_EQ(error_of(call("write_text_file", std::move(no_path))), "missing file path");

    PageCall bad_utf8;
    bad_utf8.body_kind = PageCall::BodyKind::raw;
    // "%FF" decodes to a lone byte that is not UTF-8, so the path is refused before the scope is
    // asked.
    bad_utf8.headers = {{"path", uri_component(home.string()) + "%2F%FF.json"}};
    EXPECT_EQ(error_of(call("write_text_file", std::move(bad_utf8))), "path is not a valid UTF-8");

    // The header is decoded once; an encoded "../" is then folded like any other.
    const std::string climbing = home.string() + "/../outside/x.json";
    EXPECT_EQ(error_of(write(climbing, "x")), "forbidden path: " + climbing);
    EXPECT_FALSE(stdfs::exists(outside / "x.json"));
    auto raw_header_write = [&](const std::string& encoded_path) {
        PageCall c;
        c.body_kind = PageCall::BodyKind::raw;
        c.raw = bytes_of("x");
        c.headers = {{"path", encoded_path}, {"options", "undefined"}};
        return call("write_text_file", std::move(c));
    };
    // The encoded "../" is decoded once and then folded with the rest of the path, so the climb
    // out of home is refused.
    EXPECT_EQ(
        error_of(raw_header_write(uri_component(home.string()) + "%2F%2E%2E%2Foutside%2Fz.json")),
        "forbidden path: " + home.string() + "/../outside/z.json");
    // Encoded twice, it is decoded once: a folder literally named "%2E%2E" inside home.
    const std::string literal = home.string() + "/%2E%2E/outside/z.json";
    // The doubly encoded "%252E%252E" decodes to the literal name "%2E%2E". That folder does not
    // exist, so the open fails inside home and nothing reaches outside.
    EXPECT_EQ(error_of(raw_header_write(uri_component(home.string()) +
                                        "%2F%252E%252E%2Foutside%2Fz.json")),
              "failed to open file at path: " + literal + " with error: No such file or directory");
    EXPECT_FALSE(stdfs::exists(outside / "z.json"));

    const std::string out = (outside / "y.json").string();
    EXPECT_EQ(error_of(write(out, "x")), "forbidden path: " + out);
    EXPECT_EQ(error_of(write("y.json", "x")), "forbidden path: y.json");
}

// Options that parse are applied: "{}" replaces the file and append adds to it. Options that do
// not parse are ignored and the write replaces the file. createNew fails on an existing file and
// create false fails on a missing one, each with the open error, and neither changes the file.
TEST_F(FsFixture, WriteOptionsAreHonouredWhenTheyParse) {
    const std::string target = (home / "log.txt").string();
    EXPECT_TRUE(is_null_ok(write(target, "one", "write_text_file", "{}")));
    EXPECT_TRUE(is_null_ok(write(target, "+two", "write_text_file", R"({"append": true})")));
    EXPECT_EQ(read_all(home / "log.txt"), "one+two");
    EXPECT_TRUE(is_null_ok(write(target, "three", "write_text_file", "not json")));
    EXPECT_EQ(read_all(home / "log.txt"), "three");
    EXPECT_EQ(error_of(write(target, "x", "write_text_file", R"({"createNew": true})")),
              "failed to open file at path: " + target + " with error: File exists");
    const std::string absent = (home / "absent.txt").string();
    EXPECT_EQ(error_of(write(absent, "x", "write_text_file", R"({"create": false})")),
              "failed to open file at path: " + absent + " with error: No such file or directory");
    EXPECT_EQ(read_all(home / "log.txt"), "three");
}

TEST_F(FsFixture, AFailedWriteLeavesTheOldFileWhole) {
    // A folder as the target.
    const std::string dir = (home / "sub").string();
    // A folder as the target fails at the open and is left a folder.
    EXPECT_EQ(error_of(write(dir, "x")),
              "failed to open file at path: " + dir + " with error: Is a directory");
    EXPECT_TRUE(stdfs::is_directory(home / "sub"));

    // A missing parent folder.
    const std::string orphan = (home / "nowhere" / "p.json").string();
    EXPECT_EQ(error_of(write(orphan, "x")),
              "failed to open file at path: " + orphan + " with error: No such file or directory");

    // The disk fills up in the middle of the write (a file-size limit stands in for it).
    const std::string target = (home / "project.kestrane.json").string();
    write_plain(target, "the saved project");
    // The file-size limit is set to 4 bytes, so writing the long text fails partway. SIGXFSZ is
    // ignored so that the process is not killed and the write returns EFBIG, "File too large".
    // Both settings are restored before any check runs.
    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const CallResult r = write(target, "a new text longer than the limit");
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(error_of(r),
              "failed to write bytes to file at path: " + target + " with error: File too large");
    // The failed write leaves the old content and no temporary file behind.
    EXPECT_EQ(read_all(target), "the saved project");
    EXPECT_EQ(names_in(home), (std::vector<std::string>{"project.kestrane.json", "sub"}));
}

TEST_F(FsFixture, AWriteIntoAReadOnlyFolderFailsAndKeepsTheFile) {
    // The superuser ignores permission bits, so the refusals below would not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not bind the superuser";
    const stdfs::path locked = home / "locked";
    stdfs::create_directories(locked);
    write_plain(locked / "p.json", "old");
    ::chmod(locked.c_str(), 0555);
    const std::string target = (locked / "p.json").string();
    EXPECT_EQ(error_of(write(target, "new")),
              "failed to open file at path: " + target + " with error: Permission denied");
    EXPECT_EQ(read_all(locked / "p.json"), "old");
    EXPECT_EQ(names_in(locked), (std::vector<std::string>{"p.json"}));

    ::chmod(locked.c_str(), 0755);
    ::chmod(target.c_str(), 0444);
    EXPECT_EQ(error_of(write(target, "new")),
              "failed to open file at path: " + target + " with error: Permission denied");
    EXPECT_EQ(read_all(locked / "p.json"), "old");
}

TEST_F(FsFixture, AnswersOnlyTheCommandsThePageSends) {
    // These commands are not answered here: handle returns false and must never call the reply.
    for (const char* command :
         {"read_file", "mkdir", "exists", "remove", "rename", "scope-app-index", "write"})
        EXPECT_FALSE(service->handle(command, PageCall{}, [](CallResult) {
            ADD_FAILURE() << "replied";
        })) << command;
}

// A thread swaps home/dir (a real folder) with home/swap (a link to the outside folder) as
// fast as it can while the page reads and writes through home/dir: no call may reach outside.
TEST_F(FsFixture, AFolderSwappedForALinkNeverLeadsOutOfHome) {
    stdfs::create_directories(home / "dir");
    write_plain(home / "dir" / "f.json", "inside");
    write_plain(outside / "f.json", "outside");
    stdfs::create_directory_symlink(outside, home / "swap");
    std::atomic<bool> stop{false};
    // Swaps the two names atomically, in a loop, until stop is set. At any moment home/dir is
    // either the real folder or the link out.
    std::thread swapper([&] {
        while (!stop) {
            ::renameat2(AT_FDCWD, (home / "dir").c_str(), AT_FDCWD, (home / "swap").c_str(),
                        RENAME_EXCHANGE);
        }
    });
    int escapes = 0, inside = 0, refused = 0;
    // Both ways of opening run under the race: with openat2 and with the path walk used when
    // openat2 is turned off.
    for (bool openat2 : {true, false}) {
        set_openat2_allowed(openat2);
        for (int i = 0; i < 1500; ++i) {
            // Each read is counted as reaching outside, reaching inside, or refused. Only the
            // outside count must stay at zero.
            const CallResult r = read_text_file(*scope, (home / "dir" / "f.json").string());
            if (const auto* bytes = std::get_if<Bytes>(&r)) {
                (*bytes == bytes_of("outside") ? escapes : inside)++;
            } else {
                refused++;
            }
        }
        for (int i = 0; i < 150; ++i) {
            PageCall c;
            c.body_kind = PageCall::BodyKind::raw;
            c.raw = bytes_of("w");
            // Each write uses a fresh name. Writes landing in the real folder are harmless, and a
            // check below shows none reached outside.
            c.headers = {{"path", uri_component((home / "dir").string() + "/w" + std::to_string(i) +
                                                ".json")}};
            (void)write_file(*scope, c);
        }
    }
    stop = true;
    swapper.join();
    // Turns openat2 back on, since the switch is process-wide and later tests expect it.
    set_openat2_allowed(true);
    EXPECT_EQ(escapes, 0) << inside << " reads inside, " << refused << " refused";
    // Outside must still hold only its own file with its own text: no write reached it.
    EXPECT_EQ(names_in(outside), (std::vector<std::string>{"f.json"}));
    EXPECT_EQ(read_all(outside / "f.json"), "outside");
}

// locate_file walks from the base folder and follows no link on the way, not even one that stays
// inside home. Such a walk fails with ELOOP or ENOTDIR. A base of "/" reaches the outside folder,
// while a target outside the given base is refused.
TEST_F(FsFixture, TheWalkToAFileFollowsNoLink) {
    stdfs::create_directory_symlink(outside, home / "out");
    stdfs::create_directory_symlink(home / "sub", home / "in");
    for (bool openat2 : {true, false}) {
        set_openat2_allowed(openat2);
        for (const stdfs::path& via : {home / "out" / "f", home / "in" / "f"}) {
            errno = 0;
            EXPECT_FALSE(locate_file(home.string(), via.string()).folder.valid()) << via;
            EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << via << " " << errno;
        }
        EXPECT_TRUE(locate_file(home.string(), (home / "sub" / "f").string()).folder.valid());
        EXPECT_TRUE(locate_file("/", (outside / "f").string()).folder.valid());
        EXPECT_FALSE(locate_file(home.string(), (outside / "f").string()).folder.valid());
    }
    set_openat2_allowed(true);
}

// A FIFO and the devices are refused as not regular files, even when a device was chosen in a
// dialog.
TEST_F(FsFixture, OnlyRegularFilesAreReadOrWritten) {
    ASSERT_EQ(::mkfifo((home / "pipe").c_str(), 0600), 0);
    const std::string pipe = (home / "pipe").string();
    const std::string not_regular = " with error: not a regular file";
    // Answered at once, not when a writer turns up (call_service gives up after 10 s).
    EXPECT_EQ(error_of(read(pipe)), "failed to open file at path: " + pipe + not_regular);
    EXPECT_EQ(error_of(write(pipe, "x")), "failed to open file at path: " + pipe + not_regular);
    EXPECT_EQ(error_of(write(pipe, "x", "write_text_file", R"({"append": true})")),
              "failed to open file at path: " + pipe + not_regular);
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        scope->allow_chosen(device);  // as if picked in a dialog
        EXPECT_EQ(error_of(read(device)),
                  "failed to open file at path: " + std::string(device) + not_regular);
        EXPECT_EQ(error_of(write(device, "x")),
                  "failed to open file at path: " + std::string(device) + not_regular);
    }
}

// The requested mode keeps only its permission bits, then the umask applies. 2541 is 04755: the
// set-id bit is dropped and 0755 & ~022 gives 0755. 3583 is 06777: 0777 & ~022 gives 0755.
TEST_F(FsFixture, ARequestedModeKeepsOnlyThePermissionBits) {
    const mode_t old_mask = ::umask(022);
    const std::string target = (home / "tool.sh").string();
    EXPECT_TRUE(is_null_ok(write(target, "#!/bin/sh\n", "write_text_file", R"({"mode": 2541})")));
    EXPECT_EQ(stdfs::status(target).permissions(), static_cast<stdfs::perms>(0755));  // 04755 asked
    const std::string appended = (home / "log.sh").string();
    EXPECT_TRUE(is_null_ok(write(appended, "x", "write_text_file",
                                 R"({"mode": 3583, "append": true})")));  // 06777 asked
    EXPECT_EQ(stdfs::status(appended).permissions(), static_cast<stdfs::perms>(0755));
    ::umask(old_mask);

    // An existing file's set-id bits are not carried over to its new content either.
    ::chmod(target.c_str(), 04755);
    EXPECT_TRUE(is_null_ok(write(target, "#!/bin/sh\necho\n")));
    EXPECT_EQ(stdfs::status(target).permissions(), static_cast<stdfs::perms>(0755));
}

// Names in the folder ending ".tmp", the suffix of named temporary files. Anonymous ones never
// appear here.
std::vector<std::string> temporaries_in(const stdfs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : stdfs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.ends_with(".tmp"))
            out.push_back(name);
    }
    return out;
}

// A child process saves an 8 MiB file over and over and is killed in the middle: the target
// is whole (one version or the other) and no temporary file is left, or the next write removes
// the one that was.
TEST_F(FsFixture, AKilledWriteLeavesNoTemporaryFile) {
    const stdfs::path target = home / "big.kestrane.json";
    const std::size_t size = 8u << 20;
    for (bool anonymous : {true, false}) {
        set_anonymous_temporaries_allowed(anonymous);
        for (int round = 0; round < 3; ++round) {
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // The child saves forever, alternating 'a' and 'b' content, until it is killed. It
            // never returns into the test.
            if (child == 0) {
                ::close(ready[0]);
                for (int i = 0;; ++i) {
                    PageCall c;
                    c.body_kind = PageCall::BodyKind::raw;
                    c.raw.assign(size, static_cast<std::uint8_t>('a' + i % 2));
                    c.headers = {{"path", uri_component(target.string())}};
                    // The child writes to the pipe just before its first save, so the parent's
                    // sleep starts only after saving has begun.
                    if (i == 0)
                        (void)!::write(ready[1], "r", 1);
                    (void)write_file(*scope, c);
                }
            }
            ::close(ready[1]);
            char byte;
            // Blocks until the child is about to save. The sleep that follows, 20, 35 and 50 ms
            // across the rounds, moves the kill to different stages of a save.
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
            ::close(ready[0]);
            std::this_thread::sleep_for(std::chrono::milliseconds(20 + 15 * round));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);

            if (anonymous)
                EXPECT_EQ(temporaries_in(home), std::vector<std::string>{});
            if (stdfs::exists(target)) {
                const std::string content = read_all(target);
                // The file holds either the previous round's "small", when no save finished, or
                // one whole 8 MiB save of a single letter.
                if (content != "small") {  // the previous round's, when no save finished
                    ASSERT_EQ(content.size(), size);
                    EXPECT_EQ(content.find_first_not_of(content.front()), std::string::npos);
                }
            }
            EXPECT_TRUE(is_null_ok(write(target.string(), "small")));
            EXPECT_EQ(temporaries_in(home), std::vector<std::string>{});
        }
    }
    // Anonymous temporaries are turned back on, since the setting is process-wide.
    set_anonymous_temporaries_allowed(true);
}

// Named temporaries follow the pattern ".<target>.<16 hex digits>.tmp". A write removes its own
// target's temporaries unless another holder has them locked with flock. Here the held file stays,
// and a temporary belonging to another target is left untouched.
TEST_F(FsFixture, TheNextWriteRemovesOnlyUnheldTemporariesOfItsTarget) {
    set_anonymous_temporaries_allowed(false);
    const std::string stale = ".p.json.0123456789abcdef.tmp";
    const std::string held = ".p.json.fedcba9876543210.tmp";
    const std::string other = ".q.json.0123456789abcdef.tmp";
    for (const std::string& name : {stale, held, other}) write_plain(home / name, "left");
    const int held_fd = ::open((home / held).c_str(), O_RDONLY);
    // The exclusive lock stands for a write still in progress, so the cleanup that runs with the
    // next write must leave this file alone.
    ASSERT_EQ(::flock(held_fd, LOCK_EX), 0);  // a write still in progress
    EXPECT_TRUE(is_null_ok(write((home / "p.json").string(), "saved")));
    ::close(held_fd);
    set_anonymous_temporaries_allowed(true);
    EXPECT_EQ(read_all(home / "p.json"), "saved");
    EXPECT_EQ(names_in(home), (std::vector<std::string>{held, other, "p.json", "sub"}));
}

}  // namespace
}  // namespace kestrane
