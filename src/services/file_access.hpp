// File access through descriptors: a path admitted by the scope is opened by walking from a
// folder descriptor, one component at a time, following no symbolic link, so that a folder
// swapped for a link between the check and the use cannot lead outside the folder.
#pragma once

#include <string>
#include <utility>

namespace kestrane {

// An owned file descriptor.
class UniqueFd {
  public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other.fd_, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now; the errno of a failed close, 0 otherwise.
    int close();
    void reset(int fd = -1);

  private:
    int fd_;
};

// The folder that holds a file, opened, and the file's name in it.
struct FileLocation {
    UniqueFd folder;  // an O_PATH descriptor of the folder
    std::string name;
};

// Opens the folder holding `path` (absolute, with no "." or ".." parts and, when it was
// checked, no symbolic links) by walking from the folder `base`, which `path` lies beneath (or
// is "/"). A link met on the way fails with ELOOP. On failure, `folder` is invalid and errno
// tells why.
FileLocation locate_file(const std::string& base, const std::string& path);

// Whether locate_file may use openat2 (RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS |
// RESOLVE_NO_SYMLINKS) where the kernel has it; off, it always walks with openat(O_NOFOLLOW).
void set_openat2_allowed(bool allowed);

}  // namespace kestrane
