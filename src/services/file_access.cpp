/*
 * Opens, as an O_PATH descriptor, the folder holding an absolute path beneath a base folder,
 * following no symbolic link on the way; the caller then works on the file by name relative to
 * that descriptor. locate_file checks the path against the base and opens the base. It then opens
 * the remaining folder part with openat2 confined beneath the base, or by walking with openat and
 * O_NOFOLLOW. Two process-wide atomic flags pick the method.
 */
#include "services/file_access.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace kestrane {

namespace {

std::atomic<bool> openat2_allowed{true};
// Latched by the first ENOSYS and never cleared, so later calls go straight to walking.
std::atomic<bool> openat2_missing{false};

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// A descriptor that is a folder, or -1 with errno set (ELOOP for a link, ENOTDIR otherwise).
int checked_folder(int fd) {
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        const int error = S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int open_with_openat2(int base, const std::string& relative) {
    struct open_how how {};
    how.flags = kFolderFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_SYMLINKS;
    // An empty folder part means the base itself, opened again as ".".
    const std::string path = relative.empty() ? "." : relative;
    long fd;
    do {
        // The openat2 manual says it may give EAGAIN when a concurrent rename races
        // RESOLVE_BENEATH, so that is retried like EINTR.
        fd = ::syscall(SYS_openat2, base, path.c_str(), &how, sizeof how);
    } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
    return static_cast<int>(fd);
}

// One component at a time, never following a link.
int open_by_walking(int base, const std::string& relative) {
    // The duplicate lets the loop close each level, the first included, without closing the
    // caller's root.
    int fd = ::fcntl(base, F_DUPFD_CLOEXEC, 0);
    std::size_t start = 0;
    while (fd >= 0 && start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        // Refused with EXDEV, the same errno locate_file gives for a path outside the base.
        if (part == "." || part == "..") {
            ::close(fd);
            errno = EXDEV;
            return -1;
        }
        const int next = checked_folder(::openat(fd, part.c_str(), kFolderFlags | O_NOFOLLOW));
        // errno is saved across close so the caller sees why the open failed.
        const int error = errno;
        ::close(fd);
        errno = error;
        fd = next;
    }
    return fd;
}

}  // namespace

int UniqueFd::close() {
    if (fd_ < 0)
        return 0;
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
}

void UniqueFd::reset(int fd) {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

void set_openat2_allowed(bool allowed) {
    openat2_allowed = allowed;
}

FileLocation locate_file(const std::string& base, const std::string& path) {
    FileLocation location;
    const std::size_t slash = path.find_last_of('/');
    // With base "/home/u", "/home/u/docs/a.txt" yields folder "docs" and name "a.txt", and
    // "/home/u/a.txt" yields folder "". "/home/user/x" is refused, since the character after the
    // base is not "/".
    const bool beneath = base == "/" || (path.size() > base.size() && path.starts_with(base) &&
                                         path[base.size()] == '/');
    if (path.empty() || path.front() != '/' || !beneath || slash + 1 >= path.size()) {
        errno = EXDEV;
        return location;
    }
    location.name = path.substr(slash + 1);
    const std::size_t skip = base == "/" ? 1 : base.size() + 1;
    const std::string folder = slash > skip ? path.substr(skip, slash - skip) : std::string();

    UniqueFd root(checked_folder(::open(base.c_str(), kFolderFlags)));
    if (!root.valid())
        return location;
    int fd = -1;
    if (openat2_allowed && !openat2_missing) {
        fd = open_with_openat2(root.get(), folder);
        // EPERM and E2BIG fall back to walking only for this call; only ENOSYS stops later openat2
        // attempts.
        if (fd < 0 && (errno == ENOSYS || errno == E2BIG || errno == EPERM)) {
            openat2_missing = errno == ENOSYS;  // an older kernel: walk from now on
            fd = open_by_walking(root.get(), folder);
        }
    } else {
        fd = open_by_walking(root.get(), folder);
    }
    location.folder.reset(fd);
    return location;
}

}  // namespace kestrane
