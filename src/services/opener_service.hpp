// The opener service ("opener"): hands addresses and files to the system's default programs.
//
// Commands answered: open_url (argument `url`, within the opener's URL scope) and open_path
// (argument `path`, within the command scope of its grant). Its page script sends clicks on links
// that open a new window, or are held with Ctrl or Shift, to open_url instead of the web view.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/service.hpp"
#include "permissions/permission_set.hpp"

namespace kestrane {

enum class OpenTarget { url, path };

// Starts the default program for a URI (OpenTarget::url) or a file path (OpenTarget::path).
// Returns an error text when that fails. May be called on a worker thread.
using Launcher =
    std::function<std::optional<std::string>(OpenTarget kind, const std::string& target)>;

// The GIO launcher: g_app_info_launch_default_for_uri, a path turned into a file:// URI first.
std::optional<std::string> launch_with_gio(OpenTarget kind, const std::string& target);

class OpenerService : public Service {
  public:
    explicit OpenerService(const PermissionSet& set, Launcher launcher = launch_with_gio);

    std::string_view name() const override { return "opener"; }
    std::string page_script() const override;
    bool handle(const std::string& command, PageCall call, Reply reply) override;

    // The scope tests of the two commands.
    bool url_allowed(std::string_view url) const;
    bool path_allowed(std::string_view path) const;

  private:
    std::vector<std::string> url_allow_, url_deny_;
    std::vector<std::string> path_allow_, path_deny_;
    Launcher launcher_;
};

}  // namespace kestrane
