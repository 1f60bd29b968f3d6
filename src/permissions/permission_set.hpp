// The permission set: which page calls the host admits, from which window and origin, and the
// scopes the file-system and opener services test their paths and addresses against.
//
// Built once at start from the capability and the service permission manifests compiled into
// the executable; read-only afterwards.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrane {

enum class ExecutionContext { local, remote };

struct GrantRecord {
    ExecutionContext context = ExecutionContext::local;
    std::vector<std::string> windows;   // window label patterns ("main")
    std::vector<std::string> webviews;  // web-view label patterns (none)
    std::optional<int> command_scope;   // id into PermissionSet::command_scopes
};

struct ScopeEntries {
    std::vector<nlohmann::json> allow;  // e.g. {"path": "$HOME/**"} or {"url": "mailto:*"}
    std::vector<nlohmann::json> deny;
};

struct PermissionSet {
    std::map<std::string, std::vector<GrantRecord>> allowed;  // "plugin:<svc>|<cmd>" -> records
    std::map<std::string, std::vector<GrantRecord>> denied;
    std::map<int, ScopeEntries> command_scopes;
    std::map<std::string, ScopeEntries> global_scopes;  // per service name ("fs", "opener")
};

// Resolves the embedded capability through the embedded service manifests.
// Fails (an error text) only when the embedded data is malformed.
struct PermissionSetResult {
    std::optional<PermissionSet> set;
    std::string error;
};
PermissionSetResult build_permission_set();

// The same from given texts: capability files and service permission manifests (JSON).
PermissionSetResult build_permission_set_from(const std::vector<std::string_view>& capabilities,
                                              const std::vector<std::string_view>& manifests);

// The access decision for one page call of a "plugin:" command.
// Returns the matching grant records, or the rejection text
// ("Command <key> not allowed by ACL").
// A key without the "plugin:" prefix names one of the host's own commands: allowed (with no
// grant records) from local content, refused from any other origin.
struct AccessDecision {
    std::vector<GrantRecord> grants;  // non-empty when a "plugin:" key is allowed
    std::string refusal;              // set when refused
    bool allowed() const { return refusal.empty(); }
};
// The scope entries that apply to the records granting `key` (their command scopes).
ScopeEntries command_scopes_of(const PermissionSet& set, std::string_view key);

AccessDecision resolve_access(const PermissionSet& set, std::string_view key,
                              std::string_view window_label, std::string_view webview_label,
                              bool local_origin);

}  // namespace kestrane
