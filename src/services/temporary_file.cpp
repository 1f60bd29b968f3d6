/*
 * Creates the temporary file that a replacing write fills, then renames it over its target. create
 * first tries an unnamed O_TMPFILE file, which gets a random name only at commit; otherwise it
 * makes a named file ".<target>.<16 hex digits>.tmp" with O_EXCL. Each temporary holds an
 * exclusive flock, which lets remove_stale_temporaries tell a live write from one left by a crash.
 * The destructor unlinks a named file that was never committed, and
 * set_anonymous_temporaries_allowed switches the unnamed form off for the whole process.
 */
#include "services/temporary_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

namespace kestrane {

namespace {

// Atomic because writes run on worker threads.
std::atomic<bool> anonymous_allowed{true};

// Caps the target's share of a name: a 255-byte target gives "." + 200 + "." + 16 digits + ".tmp",
// 222 bytes in all.
constexpr std::size_t kMaxBaseLength = 200;
constexpr std::size_t kSuffixDigits = 16;

std::string temporary_prefix(const std::string& target) {
    return "." + target.substr(0, kMaxBaseLength) + ".";
}

std::string temporary_name(const std::string& target) {
    // Each thread seeds its own generator once, so concurrent writes share no state; the 64-bit
    // value prints as exactly 16 lowercase hex digits, e.g. 0x2a as "000000000000002a".
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    char suffix[kSuffixDigits + 1];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(rng()));
    return temporary_prefix(target) + suffix + ".tmp";
}

// Accepts only the form temporary_name produces: the prefix, 16 lowercase hex digits and ".tmp",
// with exactly that length; uppercase digits or another length do not match.
bool is_temporary_of(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + kSuffixDigits + 4 || !name.starts_with(prefix) ||
        !name.ends_with(".tmp")) {
        return false;
    }
    for (std::size_t i = prefix.size(); i < prefix.size() + kSuffixDigits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

}  // namespace

void set_anonymous_temporaries_allowed(bool allowed) {
    anonymous_allowed = allowed;
}

TemporaryFile TemporaryFile::create(int folder, const std::string& target, mode_t mode) {
    TemporaryFile file(folder, target);
    if (anonymous_allowed) {
        // The file has no name in the folder until link_anonymous gives it one.
        file.fd_.reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (file.fd_.valid()) {
            file.anonymous_ = true;
            (void)::flock(file.fd(), LOCK_EX);  // held while its name briefly shows
            return file;
        }
        // Errors that mean O_TMPFILE is unsupported fall back to named files; any other error,
        // such as EACCES, returns the file invalid.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return file;
    }
    // Up to 16 random names are tried; only EEXIST, a taken name, leads to another try.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = temporary_name(target);
        file.fd_.reset(::openat(folder, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (file.fd_.valid()) {
            file.name_ = std::move(name);
            (void)::flock(file.fd(), LOCK_EX);
            return file;
        }
        if (errno != EEXIST)
            break;
    }
    return file;
}

// Only a named, uncommitted file is unlinked; an unnamed one disappears when its descriptor
// closes.
TemporaryFile::~TemporaryFile() {
    if (!name_.empty())
        (void)::unlinkat(folder_, name_.c_str(), 0);
}

// Gives the unnamed file a random name so that it can be renamed: through /proc/self/fd with link
// following, or by AT_EMPTY_PATH when /proc is absent.
int TemporaryFile::link_anonymous() {
    const std::string fd_path = "/proc/self/fd/" + std::to_string(fd());
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = temporary_name(target_);
        int rc = ::linkat(AT_FDCWD, fd_path.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW);
        if (rc != 0 && errno == ENOENT) {  // no /proc: only with the right to link by descriptor
            rc = ::linkat(fd(), "", folder_, name.c_str(), AT_EMPTY_PATH);
        }
        if (rc == 0) {
            name_ = std::move(name);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    // Sixteen taken names in a row are reported as EEXIST.
    return EEXIST;
}

// For an unnamed file the link comes first; from then on, if the rename fails, the destructor
// removes the new name.
int TemporaryFile::commit(bool exclusive) {
    if (anonymous_) {
        if (int error = link_anonymous())
            return error;
    }
    // RENAME_NOREPLACE makes the exclusive rename fail with EEXIST when the target exists.
    int rc = ::renameat2(folder_, name_.c_str(), folder_, target_.c_str(),
                         exclusive ? RENAME_NOREPLACE : 0);
    if (rc != 0 && exclusive && errno == EINVAL) {
        // A file system without exclusive renames: the target was absent a moment ago.
        rc = ::renameat(folder_, name_.c_str(), folder_, target_.c_str());
    }
    if (rc != 0)
        return errno;
    // With the name cleared, the destructor leaves the file alone, now under the target's name.
    name_.clear();
    fd_.reset();  // the data was flushed before: nothing is left to report
    return 0;
}

void remove_stale_temporaries(int folder, const std::string& target) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    const std::string prefix = temporary_prefix(target);
    // Every entry is tested by name, and only names of this target's temporary form are opened.
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!is_temporary_of(name, prefix))
            continue;
        UniqueFd fd(
            ::openat(listing, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // A regular file whose lock is granted without waiting has no live writer and is removed;
        // the lock taken here ends when fd closes at the end of each pass.
        struct stat st {};
        // A temporary file that a write still holds is locked; one left by a crash is not.
        if (fd.valid() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
            (void)::unlinkat(listing, name.c_str(), 0);
        }
    }
    ::closedir(dir);
}

}  // namespace kestrane
