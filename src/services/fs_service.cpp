/*
 * Carries out the fs commands: each call passes the page's path through FsScope::admit, opens the
 * admitted, link-resolved path from the descriptor of its folder (the home folder or the root,
 * chosen by locate), and works on the last name with *at calls that do not follow links. handle
 * runs on the calling thread, checks the arguments and hands the blocking work to
 * answer_on_worker, with each lambda holding its own shared_ptr to the scope. Reads collect a
 * whole regular file, stat reports type and size, and writes either append in place or fill a
 * temporary file beside the target and rename it over. Error texts quote the path as the page gave
 * it, never the resolved one.
 */
#include "services/fs_service.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "framework/threads.hpp"
#include "services/file_access.hpp"
#include "services/temporary_file.hpp"
#include "text/uri_text.hpp"

namespace kestrane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives the system's text for an errno value; the failure texts below all end with it.
std::string system_text(int error) {
    return std::system_category().message(error);
}

// Each failure text follows one pattern: a fixed phrase, the path as given, then the system text
// for the errno.
std::string open_failure(const std::string& path, int error) {
    return "failed to open file at path: " + path + " with error: " + system_text(error);
}
std::string read_failure(const std::string& path, int error) {
    return "failed to read file as text at path: " + path + " with error: " + system_text(error);
}
std::string metadata_failure(const std::string& path, int error) {
    return "failed to get metadata of path: " + path + " with error: " + system_text(error);
}
std::string write_failure(const std::string& path, int error) {
    return "failed to write bytes to file at path: " + path + " with error: " + system_text(error);
}

// Writes all of `data`; returns 0 or the errno of the failure.
int write_all(int fd, const Bytes& data) {
    // done counts bytes already written; after a short write the next call resumes at data.data()
    // + done, e.g. 100 of 250 bytes written leaves 150 to go.
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            // Interrupted by a signal before anything was written: the same range is tried again.
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A zero return for a nonempty request would loop forever, so it is reported as EIO.
        if (n == 0)
            return EIO;
        done += static_cast<std::size_t>(n);
    }
    // Empty data writes nothing and succeeds.
    return 0;
}

// The defaults, used when the header is absent or not a JSON object: replace the file, create it
// if missing, no exclusivity, mode 0666, which the process umask narrows at creation.
struct WriteOptions {
    bool append = false;
    bool create = true;
    bool create_new = false;
    mode_t mode = 0666;
};

// The `options` header: JSON write options, or anything else ("undefined") for none.
WriteOptions parse_write_options(const std::map<std::string, std::string>& headers) {
    WriteOptions o;
    auto found = headers.find("options");
    if (found == headers.end())
        return o;
    // Parsing without exceptions: a malformed header such as "undefined" yields a discarded value
    // rather than throwing, and the defaults stand.
    nlohmann::json j = nlohmann::json::parse(found->second, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return o;
    // Only a JSON boolean changes a flag; a key holding any other type leaves its default.
    auto flag = [&](const char* key, bool& out) {
        if (j.contains(key) && j[key].is_boolean())
            out = j[key].get<bool>();
    };
    flag("append", o.append);
    flag("create", o.create);
    flag("createNew", o.create_new);
    // Only a non-negative integer is taken; e.g. 2541 (octal 4755) masked with 0777 leaves 0755.
    if (j.contains("mode") && j["mode"].is_number_unsigned())
        o.mode = static_cast<mode_t>(j["mode"].get<std::uint64_t>() & 0777);  // no set-id bits
    return o;
}

// The folder to open `resolved` from: the home folder for a path beneath it, else the root.
FileLocation locate(const FsScope& scope, const std::string& resolved) {
    // The byte after the home prefix must be '/': with home "/home/a", "/home/a/x" opens from the
    // home folder but "/home/ab/x" opens from "/". The home itself, an empty home and a home of
    // "/" all go to the root.
    const std::string& home = scope.home();
    const bool beneath_home = !home.empty() && home != "/" && resolved.size() > home.size() &&
                              resolved.starts_with(home) && resolved[home.size()] == '/';
    return locate_file(beneath_home ? home : std::string("/"), resolved);
}

std::string not_regular(const std::string& path) {
    return "failed to open file at path: " + path + " with error: not a regular file";
}

}  // namespace

CallResult read_text_file(const FsScope& scope, const std::string& path) {
    // admit answers the normalised, link-resolved path or nothing; every step below works on that
    // path.
    const std::optional<std::string> target = scope.admit(path);
    if (!target)
        return call_error("forbidden path: " + path);
    const FileLocation at = locate(scope, *target);
    // An invalid folder descriptor means locate_file failed, and the errno it left is reported.
    if (!at.folder.valid())
        return call_error(open_failure(path, errno));
    // Non-blocking, so that opening a pipe never waits for a writer; only a regular file is
    // read (a folder fails as a read, as it always has).
    UniqueFd fd(
        ::openat(at.folder.get(), at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return call_error(open_failure(path, errno));
    // The type is checked on the open descriptor, so the file tested is the very file that is
    // read.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return call_error(open_failure(path, errno));
    // A folder reports EISDIR as a read failure; a fifo, socket or device gets the not-regular
    // text instead.
    if (S_ISDIR(st.st_mode))
        return call_error(read_failure(path, EISDIR));
    if (!S_ISREG(st.st_mode))
        return call_error(not_regular(path));
    Bytes data;
    // st_size only sizes the reservation; reading goes on until read returns 0, so a file that
    // grows or shrinks meanwhile is read to its actual end.
    if (st.st_size > 0)
        data.reserve(static_cast<std::size_t>(st.st_size));
    // Chunks of 64 KiB: a 150 KiB file takes three reads that return data and a fourth that
    // returns 0.
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return call_error(read_failure(path, errno));
        }
        if (n == 0)
            break;
        data.insert(data.end(), buffer, buffer + n);
    }
    // An empty regular file answers empty bytes.
    return call_bytes(std::move(data));
}

CallResult stat_file(const FsScope& scope, const std::string& path) {
    const std::optional<std::string> target = scope.admit(path);
    if (!target)
        return call_error("forbidden path: " + path);
    const FileLocation at = locate(scope, *target);
    if (!at.folder.valid())
        return call_error(metadata_failure(path, errno));
    // The admitted path has its links resolved already; one swapped in since is not followed.
    struct stat st {};
    // On the final name a link is reported as a link (isSymlink true), not followed to its target.
    if (::fstatat(at.folder.get(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return call_error(metadata_failure(path, errno));
    // E.g. a 10-byte regular file answers isFile true, isDirectory false, isSymlink false, size
    // 10.
    return call_ok({{"isFile", S_ISREG(st.st_mode)},
                    {"isDirectory", S_ISDIR(st.st_mode)},
                    {"isSymlink", S_ISLNK(st.st_mode)},
                    {"size", static_cast<std::uint64_t>(st.st_size)}});
}

namespace {

// Appends to a regular file (creating it when asked to).
CallResult write_appending(const std::string& path, const FileLocation& at, const Bytes& data,
                           const WriteOptions& o) {
    // Checked without following links: an existing fifo, socket or device is refused here, while a
    // missing name, a folder or a link goes on to the open, where O_NOFOLLOW fails on a link and a
    // folder cannot be opened for writing.
    struct stat st {};
    if (::fstatat(at.folder.get(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) {
        return call_error(not_regular(path));
    }
    // O_APPEND puts every write at the current end even if the file grows meanwhile; O_NONBLOCK
    // keeps the open from waiting if a fifo has taken the name since the check.
    int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    if (o.create || o.create_new)
        flags |= O_CREAT;
    // O_EXCL makes the open fail with EEXIST on an existing file; with neither create nor
    // create_new, a missing file fails with ENOENT.
    if (o.create_new)
        flags |= O_EXCL;
    UniqueFd fd(::openat(at.folder.get(), at.name.c_str(), flags, o.mode));
    if (!fd.valid())
        return call_error(open_failure(path, errno));
    // Checked again on the descriptor, because the earlier check and the open are separate steps.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return call_error(not_regular(path));
    if (int e = write_all(fd.get(), data))
        return call_error(write_failure(path, e));
    // Success is reported only after the data has been flushed.
    if (::fsync(fd.get()) != 0)
        return call_error(write_failure(path, errno));
    // close is checked as well, since a deferred write error can surface there.
    if (int e = fd.close())
        return call_error(write_failure(path, e));
    return call_ok();
}

// Replaces the file as a whole: a temporary file in the same folder is written, flushed and
// renamed over it, so the old content stays whole until the new content is on disk. Every step
// goes through the folder's descriptor.
CallResult write_replacing(const std::string& path, const FileLocation& at, const Bytes& data,
                           const WriteOptions& o) {
    const int folder = at.folder.get();
    struct stat existing {};
    // ENOENT means the file is new; any other failure of the lookup stops the write.
    const bool exists = ::fstatat(folder, at.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return call_error(open_failure(path, errno));
    // The order of these checks fixes the errno: e.g. create_new on an existing folder reports
    // EISDIR, not EEXIST.
    if (exists && S_ISLNK(existing.st_mode))
        return call_error(open_failure(path, ELOOP));
    if (exists && S_ISDIR(existing.st_mode))
        return call_error(open_failure(path, EISDIR));
    if (exists && o.create_new)
        return call_error(open_failure(path, EEXIST));
    // A missing file is created only when create or create_new is set.
    if (!exists && !o.create && !o.create_new)
        return call_error(open_failure(path, ENOENT));
    if (exists && !S_ISREG(existing.st_mode))
        return call_error(not_regular(path));
    // A rename needs only rights on the folder, so without this test a file the caller may not
    // write could still be replaced; effective ids are used.
    if (exists && ::faccessat(folder, at.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return call_error(open_failure(path, errno));

    // Temporaries of this target left by an earlier crash are removed before a new one is added.
    remove_stale_temporaries(folder, at.name);
    // For an existing file the temporary starts at 0600, so no one else can open it before its
    // owner and mode are copied below; a new file gets the requested mode.
    TemporaryFile temporary = TemporaryFile::create(folder, at.name, exists ? 0600 : o.mode);
    if (!temporary.valid())
        return call_error(open_failure(path, errno));

    const int fd = temporary.fd();
    if (exists) {
        // Keep the owner where allowed, then the permission bits (a change of owner may clear
        // set-id bits, so the mode comes second; set-id bits are never carried over).
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
            (void)::fchown(fd, existing.st_uid, existing.st_gid);
        if (::fchmod(fd, existing.st_mode & 0777) != 0)
            return call_error(write_failure(path, errno));
    }
    if (int e = write_all(fd, data))
        return call_error(write_failure(path, e));
    if (::fsync(fd) != 0)
        return call_error(write_failure(path, errno));
    // The rename is exclusive only for create_new, so a file that appears after the check fails it
    // with EEXIST, reported as an open failure; any other error counts as a write failure.
    if (int e = temporary.commit(o.create_new && !exists))
        return call_error(e == EEXIST && o.create_new ? open_failure(path, e)
                                                      : write_failure(path, e));

    // Make the rename itself durable; the new content is in place either way.
    UniqueFd sync(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The folder's fsync makes the rename durable; if it cannot be opened or flushed, the result
    // is still success.
    if (sync.valid())
        (void)::fsync(sync.get());
    return call_ok();
}

}  // namespace

CallResult write_file(const FsScope& scope, PageCall& call) {
    Bytes data;
    // The body is either raw bytes or a JSON array of integers from 0 to 255, e.g. [104,105] gives
    // the bytes "hi"; a single element such as 256, -1 or 1.5 refuses the whole body.
    if (call.body_kind == PageCall::BodyKind::raw) {
        // The raw body is moved out, emptying the call's copy.
        data = std::move(call.raw);
    } else if (call.args.is_array()) {
        data.reserve(call.args.size());
        for (const nlohmann::json& v : call.args) {
            if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 255)
                return call_error("unexpected invoke body");
            data.push_back(static_cast<std::uint8_t>(v.get<std::int64_t>()));
        }
    } else {
        return call_error("unexpected invoke body");
    }
    auto header = call.headers.find("path");
    if (header == call.headers.end())
        return call_error("missing file path");
    // The header is URI-component-encoded: "%2Fhome%2Fa%20b" decodes to "/home/a b", which must
    // then be valid UTF-8.
    const std::string path = percent_decode_bytes(header->second);
    if (!is_valid_utf8(path))
        return call_error("path is not a valid UTF-8");
    const WriteOptions options = parse_write_options(call.headers);

    const std::optional<std::string> target = scope.admit(path);
    if (!target)
        return call_error("forbidden path: " + path);
    const FileLocation at = locate(scope, *target);
    if (!at.folder.valid())
        return call_error(open_failure(path, errno));
    // append writes in place; every other write replaces the file whole.
    if (options.append)
        return write_appending(path, at, data, options);
    return write_replacing(path, at, data, options);
}

FsService::FsService(std::shared_ptr<FsScope> scope) : scope_(std::move(scope)) {}

bool FsService::handle(const std::string& command, PageCall call, Reply reply) {
    // Each worker lambda holds this copy of the shared pointer, so the scope stays alive while the
    // work runs.
    std::shared_ptr<FsScope> scope = scope_;
    if (command == "read_text_file" || command == "stat") {
        const nlohmann::json& args = call.args;
        // read_text_file and stat need a JSON object with a string path; any other shape is
        // answered at once with "missing file path", and true is still returned because the
        // command is known.
        if (call.body_kind != PageCall::BodyKind::json || !args.is_object() ||
            !args.contains("path") || !args["path"].is_string()) {
            reply(call_error("missing file path"));
            return true;
        }
        std::string path = args["path"].get<std::string>();
        if (command == "stat") {
            answer_on_worker([scope, path] { return stat_file(*scope, path); }, std::move(reply));
        } else {
            answer_on_worker([scope, path] { return read_text_file(*scope, path); },
                             std::move(reply));
        }
        return true;
    }
    if (command == "write_text_file" || command == "write_file") {
        // The call moves into a shared_ptr, so the lambda can be copied while write_file still
        // gets a mutable call to take the raw body from.
        auto shared_call = std::make_shared<PageCall>(std::move(call));
        answer_on_worker([scope, shared_call] { return write_file(*scope, *shared_call); },
                         std::move(reply));
        return true;
    }
    // Other commands are not this service's and are left unanswered.
    return false;
}

}  // namespace kestrane
