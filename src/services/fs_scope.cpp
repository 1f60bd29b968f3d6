#include "services/fs_scope.hpp"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>

#include "text/glob.hpp"

namespace kestrane {
namespace {

constexpr int max_symlinks = 40;  // the kernel's own limit

std::string parent_of(const std::string& resolved) {
    const auto slash = resolved.find_last_of('/');
    if (slash == 0 || slash == std::string::npos)
        return "/";
    return resolved.substr(0, slash);
}

std::string join(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (out.empty() || out.back() != '/')
        out += '/';
    out += name;
    return out;
}

void push_components_front(std::deque<std::string>& queue, std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) queue.push_front(std::move(*it));
}

// "$HOME" at the start of a scope pattern becomes the (escaped) home folder; a pattern with
// any other variable, or an empty home, yields nothing.
std::optional<std::string> expand_pattern(const std::string& pattern, const std::string& home) {
    constexpr std::string_view var = "$HOME";
    if (pattern.starts_with(var) && (pattern.size() == var.size() || pattern[var.size()] == '/')) {
        if (home.empty())
            return std::nullopt;
        std::string rest = pattern.substr(var.size());
        if (home == "/" && !rest.empty())
            return rest;
        return glob_escape(home) + rest;
    }
    if (pattern.find('$') != std::string::npos)
        return std::nullopt;
    return pattern;
}

std::vector<std::string> path_patterns(const std::vector<nlohmann::json>& entries,
                                       const std::string& home) {
    std::vector<std::string> out;
    for (const nlohmann::json& e : entries) {
        if (!e.is_object() || !e.contains("path") || !e["path"].is_string())
            continue;
        if (auto p = expand_pattern(e["path"].get<std::string>(), home))
            out.push_back(std::move(*p));
    }
    return out;
}

}  // namespace

std::string home_folder() {
    const char* home = g_get_home_dir();  // honours $HOME
    return home ? std::string(home) : std::string();
}

namespace {

// The absolute form of `path` with "." and ".." folded and every symbolic link of its existing
// part resolved (a missing tail is kept as written). Empty when `path` is not absolute, holds a
// NUL byte, or runs into a symbolic-link loop.
std::string resolve_path(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos)
        return {};
    std::deque<std::string> queue;
    push_components_front(queue, path);
    std::string resolved = "/";
    int links = 0;
    while (!queue.empty()) {
        std::string part = std::move(queue.front());
        queue.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            resolved = parent_of(resolved);
            continue;
        }
        std::string candidate = join(resolved, part);
        struct stat st {};
        if (::lstat(candidate.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            if (++links > max_symlinks)
                return {};
            std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0) + 256,
                               '\0');
            const ssize_t n = ::readlink(candidate.c_str(), target.data(), target.size());
            if (n < 0 || static_cast<std::size_t>(n) >= target.size())
                return {};
            target.resize(static_cast<std::size_t>(n));
            if (!target.empty() && target.front() == '/')
                resolved.assign(1, '/');
            push_components_front(queue, target);
            continue;
        }
        // An existing entry that is no link, or a missing one: kept as written. Everything in
        // `resolved` is free of links, so a later ".." can drop the last name safely.
        resolved = std::move(candidate);
    }
    return resolved;
}

}  // namespace

std::shared_ptr<FsScope> FsScope::from_permissions(const PermissionSet& set, std::string home) {
    const std::string resolved_home = resolve_path(home);
    std::vector<std::string> allow, deny;
    if (auto global = set.global_scopes.find("fs"); global != set.global_scopes.end()) {
        allow = path_patterns(global->second.allow, resolved_home);
        deny = path_patterns(global->second.deny, resolved_home);
    }
    return std::make_shared<FsScope>(std::move(allow), std::move(deny), resolved_home);
}

FsScope::FsScope(std::vector<std::string> allow_patterns, std::vector<std::string> deny_patterns,
                 std::string home)
    : allow_(std::move(allow_patterns)), deny_(std::move(deny_patterns)), home_(std::move(home)) {}

void FsScope::allow_chosen(const std::string& path) {
    std::string resolved = resolve_path(path);
    if (resolved.empty())
        return;
    std::lock_guard lock(chosen_mutex_);
    chosen_.insert(std::move(resolved));
}

bool FsScope::allows(std::string_view path) const {
    return admit(path).has_value();
}

std::optional<std::string> FsScope::admit(std::string_view path) const {
    std::string resolved = resolve_path(path);
    if (resolved.empty() || any_glob_matches(deny_, resolved))
        return std::nullopt;
    if (any_glob_matches(allow_, resolved))
        return resolved;
    std::lock_guard lock(chosen_mutex_);
    if (chosen_.contains(resolved))
        return resolved;
    return std::nullopt;
}

}  // namespace kestrane
