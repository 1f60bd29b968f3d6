#include "services/fs_service.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "framework/threads.hpp"
#include "framework/uri_text.hpp"

namespace kestrane {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string system_text(int error) {
    return std::system_category().message(error);
}

std::string open_failure(const std::string& path, int error) {
    return "failed to open file at path: " + path + " with error: " + system_text(error);
}
std::string read_failure(const std::string& path, int error) {
    return "failed to read file as text at path: " + path + " with error: " + system_text(error);
}
std::string write_failure(const std::string& path, int error) {
    return "failed to write bytes to file at path: " + path + " with error: " + system_text(error);
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }
    int get() const { return fd_; }
    // Closes now; returns the errno of a failed close, 0 otherwise.
    int close() {
        if (fd_ < 0)
            return 0;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_;
};

// Writes all of `data`; returns 0 or the errno of the failure.
int write_all(int fd, const Bytes& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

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
    nlohmann::json j = nlohmann::json::parse(found->second, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return o;
    auto flag = [&](const char* key, bool& out) {
        if (j.contains(key) && j[key].is_boolean())
            out = j[key].get<bool>();
    };
    flag("append", o.append);
    flag("create", o.create);
    flag("createNew", o.create_new);
    if (j.contains("mode") && j["mode"].is_number_unsigned())
        o.mode = static_cast<mode_t>(j["mode"].get<std::uint64_t>() & 07777);
    return o;
}

CallResult read_text_file(const FsScope& scope, const std::string& path) {
    const std::optional<std::string> target = scope.admit(path);
    if (!target)
        return call_error("forbidden path: " + path);
    FileDescriptor fd(::open(target->c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return call_error(open_failure(path, errno));
    Bytes data;
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(static_cast<std::size_t>(st.st_size));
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
    return call_bytes(std::move(data));
}

std::string temporary_name_for(const std::string& target) {
    const auto slash = target.find_last_of('/');
    std::string dir = target.substr(0, slash == 0 ? 1 : slash);
    std::string base = target.substr(slash + 1);
    if (base.size() > 200)
        base.resize(200);
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(rng()));
    return (dir == "/" ? "" : dir) + "/." + base + "." + suffix + ".tmp";
}

// Writes in place: appends, or a target that is no regular file (a device, a pipe).
CallResult write_in_place(const std::string& path, const std::string& target, const Bytes& data,
                          const WriteOptions& o) {
    int flags = O_WRONLY | O_CLOEXEC | (o.append ? O_APPEND : O_TRUNC);
    if (o.create || o.create_new)
        flags |= O_CREAT;
    if (o.create_new)
        flags |= O_EXCL;
    FileDescriptor fd(::open(target.c_str(), flags, o.mode));
    if (fd.get() < 0)
        return call_error(open_failure(path, errno));
    if (int e = write_all(fd.get(), data))
        return call_error(write_failure(path, e));
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd.get()) != 0)
        return call_error(write_failure(path, errno));
    if (int e = fd.close())
        return call_error(write_failure(path, e));
    return call_ok();
}

// Replaces the file as a whole: a temporary file beside it is written, flushed and renamed
// over it, so the old content stays whole until the new content is on disk.
CallResult write_replacing(const std::string& path, const std::string& target, const Bytes& data,
                           const WriteOptions& o) {
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return call_error(open_failure(path, EISDIR));
    if (exists && o.create_new)
        return call_error(open_failure(path, EEXIST));
    if (!exists && !o.create && !o.create_new)
        return call_error(open_failure(path, ENOENT));
    if (exists && !S_ISREG(existing.st_mode))
        return write_in_place(path, target, data, o);
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return call_error(open_failure(path, errno));

    std::string temporary;
    FileDescriptor fd;
    for (int attempt = 0; attempt < 16 && fd.get() < 0; ++attempt) {
        temporary = temporary_name_for(target);
        fd.reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        exists ? 0600 : o.mode));
        if (fd.get() < 0 && errno != EEXIST)
            break;
    }
    if (fd.get() < 0)
        return call_error(open_failure(path, errno));

    auto fail = [&](int error) {
        fd.reset();
        ::unlink(temporary.c_str());
        return call_error(write_failure(path, error));
    };
    if (exists) {
        // Keep the owner where allowed, then the permission bits (a change of owner may clear
        // set-id bits, so the mode comes second).
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
            (void)::fchown(fd.get(), existing.st_uid, existing.st_gid);
        if (::fchmod(fd.get(), existing.st_mode & 07777) != 0)
            return fail(errno);
    }
    if (int e = write_all(fd.get(), data))
        return fail(e);
    if (::fsync(fd.get()) != 0)
        return fail(errno);
    if (int e = fd.close())
        return fail(e);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(errno);

    // Make the rename itself durable; the new content is in place either way.
    const auto slash = target.find_last_of('/');
    const std::string dir = target.substr(0, slash == 0 ? 1 : slash);
    FileDescriptor dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dfd.get() >= 0)
        (void)::fsync(dfd.get());
    return call_ok();
}

CallResult write_file(const FsScope& scope, PageCall& call) {
    Bytes data;
    if (call.body_kind == PageCall::BodyKind::raw) {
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
    const std::string path = percent_decode_bytes(header->second);
    if (!is_valid_utf8(path))
        return call_error("path is not a valid UTF-8");
    const WriteOptions options = parse_write_options(call.headers);

    const std::optional<std::string> target = scope.admit(path);
    if (!target)
        return call_error("forbidden path: " + path);
    if (options.append)
        return write_in_place(path, *target, data, options);
    return write_replacing(path, *target, data, options);
}

}  // namespace

FsService::FsService(std::shared_ptr<FsScope> scope) : scope_(std::move(scope)) {}

bool FsService::handle(const std::string& command, PageCall call, Reply reply) {
    std::shared_ptr<FsScope> scope = scope_;
    if (command == "read_text_file") {
        const nlohmann::json& args = call.args;
        if (call.body_kind != PageCall::BodyKind::json || !args.is_object() ||
            !args.contains("path") || !args["path"].is_string()) {
            reply(call_error("missing file path"));
            return true;
        }
        std::string path = args["path"].get<std::string>();
        answer_on_worker([scope, path] { return read_text_file(*scope, path); }, std::move(reply));
        return true;
    }
    if (command == "write_text_file" || command == "write_file") {
        auto shared_call = std::make_shared<PageCall>(std::move(call));
        answer_on_worker([scope, shared_call] { return write_file(*scope, *shared_call); },
                         std::move(reply));
        return true;
    }
    return false;
}

}  // namespace kestrane
