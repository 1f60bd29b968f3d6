#include "services/opener_service.hpp"

#include <gio/gio.h>

#include <utility>

#include "framework/threads.hpp"
#include "text/glob.hpp"

namespace kestrane {
namespace {

// Appends the string under key from each entry that is an object holding one; other entries are
// skipped. Because it appends, the constructor can build one list from two sources.
void collect(const std::vector<nlohmann::json>& entries, const char* key,
             std::vector<std::string>& out) {
    for (const nlohmann::json& e : entries)
        if (e.is_object() && e.contains(key) && e[key].is_string())
            out.push_back(e[key].get<std::string>());
}

// Takes ownership of the GError: its message is copied, then the error is freed; the fallback is
// used when there is no error or no message.
std::string take_error(GError* error, const char* fallback) {
    std::string text = error && error->message ? error->message : fallback;
    if (error)
        g_error_free(error);
    return text;
}

// Sends clicks on links that open a new window (target "_blank"), or are held with Ctrl or Shift,
// to the system's default program when they lead to a web, mail or telephone address.
constexpr const char* link_click_script = R"js((function () {
  "use strict";
  var schemes = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = typeof event.composedPath === "function" ? event.composedPath() : [];
    var anchor = null;
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node && typeof node.nodeName === "string" && node.nodeName.toUpperCase() === "A") {
        anchor = node;
        break;
      }
    }
    if (!anchor) return;
    var href = typeof anchor.href === "string"
      ? anchor.href
      : (anchor.getAttribute && (anchor.getAttribute("href") || anchor.getAttribute("xlink:href")));
    if (!href) return;
    var target = typeof anchor.target === "string"
      ? anchor.target
      : (anchor.getAttribute && anchor.getAttribute("target"));
    if (target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    var url;
    try {
      url = new URL(href, document.baseURI);
    } catch (e) {
      return;
    }
    if (schemes.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    try {
      var pending = window.invoke("plugin:opener|open_url", { url: url.href });
      if (pending && typeof pending.catch === "function") pending.catch(function () {});
    } catch (e) {
      // No bridge: nothing to hand the address to.
    }
  });
})();
)js";

}  // namespace

std::optional<std::string> launch_with_gio(OpenTarget kind, const std::string& target) {
    std::string uri = target;
    if (kind == OpenTarget::path) {
        GError* error = nullptr;
        // GLib accepts only an absolute path here; a relative path fails, and the GError text
        // becomes the answer.
        gchar* file_uri = g_filename_to_uri(target.c_str(), nullptr, &error);
        if (!file_uri)
            return take_error(error, "not a valid file path");
        // The GLib string is copied before it is freed.
        uri = file_uri;
        g_free(file_uri);
    }
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
        return take_error(error, "failed to start the default program");
    // No text means the program was started.
    return std::nullopt;
}

OpenerService::OpenerService(const PermissionSet& set, Launcher launcher)
    : launcher_(std::move(launcher)) {
    if (auto global = set.global_scopes.find("opener"); global != set.global_scopes.end()) {
        collect(global->second.allow, "url", url_allow_);
        collect(global->second.deny, "url", url_deny_);
        collect(global->second.allow, "path", path_allow_);
        collect(global->second.deny, "path", path_deny_);
    }
    // open_path also takes path entries from its own command scope, appended after the global
    // ones; open_url has only the global lists.
    const ScopeEntries own = command_scopes_of(set, "plugin:opener|open_path");
    collect(own.allow, "path", path_allow_);
    collect(own.deny, "path", path_deny_);
}

std::string OpenerService::page_script() const {
    return link_click_script;
}

// A target passes only when it matches some allow pattern and no deny pattern, so a deny match
// wins over any allow match.
bool OpenerService::url_allowed(std::string_view url) const {
    return !any_glob_matches(url_deny_, url, '\0') && any_glob_matches(url_allow_, url, '\0');
}

bool OpenerService::path_allowed(std::string_view path) const {
    return !any_glob_matches(path_deny_, path, '/') && any_glob_matches(path_allow_, path, '/');
}

// The command picks both the target kind and the argument key; any other command returns false.
bool OpenerService::handle(const std::string& command, PageCall call, Reply reply) {
    OpenTarget kind;
    const char* key;
    if (command == "open_url") {
        kind = OpenTarget::url;
        key = "url";
    } else if (command == "open_path") {
        kind = OpenTarget::path;
        key = "path";
    } else {
        return false;
    }
    const nlohmann::json& args = call.args;
    // A body that is not a JSON object with a string under the key is answered with "missing url"
    // or "missing path".
    if (call.body_kind != PageCall::BodyKind::json || !args.is_object() || !args.contains(key) ||
        !args[key].is_string()) {
        reply(call_error(std::string("missing ") + key));
        return true;
    }
    std::string target = args[key].get<std::string>();
    // The scope is tested on the text as given, before anything is launched.
    if (kind == OpenTarget::url && !url_allowed(target)) {
        reply(call_error("Not allowed to open url " + target));
        return true;
    }
    if (kind == OpenTarget::path && !path_allowed(target)) {
        reply(call_error("Not allowed to open path " + target));
        return true;
    }
    // Starting a program may wait on the session bus; keep it off the main thread.
    answer_on_worker(
        [launcher = launcher_, kind, target]() -> CallResult {
            // The launcher is copied into the lambda; an empty one is answered with an error
            // instead of being called.
            if (!launcher)
                return call_error("no program launcher");
            // A returned text means failure; an empty text is replaced with a generic message.
            if (std::optional<std::string> failure = launcher(kind, target))
                return call_error(failure->empty() ? "failed to start the default program"
                                                   : *failure);
            return call_ok();
        },
        std::move(reply));
    return true;
}

}  // namespace kestrane
