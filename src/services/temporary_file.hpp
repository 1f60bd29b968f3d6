// The temporary file a whole-file write goes to before it replaces its target.
#pragma once

#include <sys/types.h>

#include <string>

#include "services/file_access.hpp"

namespace kestrane {

class TemporaryFile {
  public:
    // A new temporary file for `target` in the open `folder`: an anonymous one (O_TMPFILE),
    // which a crash cannot leave behind, where the file system has them; else a named
    // ".<target>.<16 hex digits>.tmp", locked (flock) while it is in use. Invalid, with errno
    // set, when neither can be made.
    static TemporaryFile create(int folder, const std::string& target, mode_t mode);

    TemporaryFile(TemporaryFile&&) = default;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    // A temporary file that was not committed is removed.
    ~TemporaryFile();

    bool valid() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }
    bool anonymous() const { return anonymous_; }

    // Puts the written file in the target's place: renamed over it, or, when `exclusive`, only
    // if there is no target yet (EEXIST otherwise). 0, or the errno of the failure.
    int commit(bool exclusive);

  private:
    TemporaryFile(int folder, std::string target) : folder_(folder), target_(std::move(target)) {}
    int link_anonymous();

    int folder_;
    std::string target_;
    UniqueFd fd_;
    bool anonymous_ = false;
    std::string name_;  // the temporary's name in the folder, once it has one
};

// Removes the named temporary files of `target` in `folder` that no write holds: those a crash
// left behind.
void remove_stale_temporaries(int folder, const std::string& target);

// Whether anonymous temporary files may be used (tests turn them off to cover the named ones).
void set_anonymous_temporaries_allowed(bool allowed);

}  // namespace kestrane
