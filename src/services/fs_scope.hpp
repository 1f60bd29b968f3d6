// The file-system scope: the paths the fs service may read and write.
//
// Built from the fs service's global scope of the permission set ("$HOME" and "$HOME/**"), with
// "$HOME" standing for the user's home folder, plus every file the user picks in an open or save
// dialog during the run. Every test runs on the normalised absolute form of the path: "." and
// ".." segments are folded and symbolic links are followed the way the kernel would follow them,
// so no spelling of a path reaches a file the scope does not cover. A relative path is refused.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "permissions/permission_set.hpp"

namespace kestrane {

// The user's home folder as the system reports it ($HOME when set).
std::string home_folder();

class FsScope {
  public:
    // Expands the "path" entries of the fs global scope; "$HOME" becomes `home`.
    static std::shared_ptr<FsScope> from_permissions(const PermissionSet& set, std::string home);

    // Glob patterns over resolved absolute paths ("**" crosses folders, "*" and "?" do not).
    // `home`, the resolved home folder, is the folder that files beneath it are opened from.
    FsScope(std::vector<std::string> allow_patterns, std::vector<std::string> deny_patterns,
            std::string home = {});

    // Admits one more file (a path chosen in a dialog) until the program ends. Thread-safe.
    void allow_chosen(const std::string& path);

    // Whether `path` lies within the scope. Thread-safe.
    bool allows(std::string_view path) const;

    // The resolved path to operate on when `path` lies within the scope; none otherwise.
    // Callers open the returned path, never the path as given, through locate_file from
    // home() (or "/" outside it), which follows no link: a link swapped in after the test
    // fails the open instead of leading elsewhere.
    std::optional<std::string> admit(std::string_view path) const;

    const std::string& home() const { return home_; }

  private:
    std::vector<std::string> allow_;
    std::vector<std::string> deny_;
    std::string home_;
    mutable std::mutex chosen_mutex_;
    std::set<std::string> chosen_;
};

}  // namespace kestrane
