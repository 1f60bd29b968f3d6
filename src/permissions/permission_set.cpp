/*
 * Builds the access-control table from the embedded capability files and service permission
 * manifests, and answers lookups against it. Manifests are parsed into `Manifest` records keyed by
 * service. `Resolver` expands each capability's permission reference through nested sets into
 * commands and scope entries. `add_capability` turns each expansion into `GrantRecord`s stored
 * under "plugin:<service>|<command>" keys, plus numbered command scopes. Every problem is thrown
 * as `Failure` and becomes `result.error` in build_permission_set_from. resolve_access checks deny
 * records before allow records. command_scopes_of gathers the scopes of the allow records under
 * one key.
 */
#include "permissions/permission_set.hpp"

#include <set>
#include <utility>

#include "permissions/embedded_manifests.hpp"
#include "text/glob.hpp"

namespace kestrane {
namespace {

using nlohmann::json;

// One single permission of a service manifest.
struct Permission {
    std::vector<std::string> allow_commands;
    std::vector<std::string> deny_commands;
    ScopeEntries scope;
};

// A service manifest: its single permissions and its sets, by identifier.
struct Manifest {
    std::string service;
    bool core = false;
    // Generated allow-/deny- permissions and explicitly declared ones share this map, so their
    // identifiers must all be distinct.
    std::map<std::string, Permission> permissions;
    std::map<std::string, std::vector<std::string>> sets;  // members as written
};

// Internal error carrying finished text. It is kept apart from std::exception so JSON library
// errors get their own prefix in build_permission_set_from.
struct Failure {
    std::string text;
};

// Only underscores change, and case is kept: "read_file" becomes "read-file".
std::string command_permission_name(std::string_view command) {
    std::string name(command);
    for (char& c : name) {
        if (c == '_')
            c = '-';
    }
    return name;
}

// A missing key yields an empty list. A key that is present but not a list of strings throws, with
// `where` naming the place.
std::vector<std::string> string_list(const json& node, const char* key, const std::string& where) {
    std::vector<std::string> out;
    if (!node.contains(key))
        return out;
    const json& list = node.at(key);
    if (!list.is_array())
        throw Failure{where + ": `" + key + "` is not a list"};
    for (const json& item : list) {
        if (!item.is_string())
            throw Failure{where + ": `" + key + "` holds a non-text entry"};
        out.push_back(item.get<std::string>());
    }
    return out;
}

// Same rules as string_list but for object entries, which are copied out.
std::vector<json> entry_list(const json& node, const char* key, const std::string& where) {
    std::vector<json> out;
    if (!node.contains(key))
        return out;
    const json& list = node.at(key);
    if (!list.is_array())
        throw Failure{where + ": `" + key + "` is not a list"};
    for (const json& item : list) {
        if (!item.is_object())
            throw Failure{where + ": `" + key + "` holds a non-object entry"};
        out.push_back(item);
    }
    return out;
}

Manifest parse_manifest(std::string_view text, std::string_view file) {
    const std::string where(file);
    // With exceptions turned off, a syntax error gives a discarded value instead of throwing.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        throw Failure{where + ": not a JSON object"};
    Manifest m;
    if (!doc.contains("service") || !doc["service"].is_string() ||
        doc["service"].get<std::string>().empty())
        throw Failure{where + ": missing `service`"};
    m.service = doc["service"].get<std::string>();
    // json::value throws a type_error for a present but non-boolean "core". That error surfaces as
    // "malformed permission data".
    m.core = doc.value("core", false);

    // A duplicate identifier fails here. For example, command "x" generates "allow-x", and an
    // explicit permission "allow-x" then clashes with it.
    auto add_permission = [&](const std::string& id, Permission p) {
        if (!m.permissions.emplace(id, std::move(p)).second)
            throw Failure{where + ": permission " + id + " defined twice"};
    };
    // Each listed command yields two permissions. "read_file" gives "allow-read-file", which
    // allows read_file, and "deny-read-file", which denies it. The command itself is stored as
    // written, underscores and all.
    for (const std::string& command : string_list(doc, "commands", where)) {
        const std::string name = command_permission_name(command);
        Permission allow;
        allow.allow_commands.push_back(command);
        add_permission("allow-" + name, std::move(allow));
        Permission deny;
        deny.deny_commands.push_back(command);
        add_permission("deny-" + name, std::move(deny));
    }
    for (const json& entry : entry_list(doc, "permissions", where)) {
        if (!entry.contains("identifier") || !entry["identifier"].is_string())
            throw Failure{where + ": a permission without `identifier`"};
        const std::string id = entry["identifier"].get<std::string>();
        const std::string at = where + " " + id;
        Permission p;
        if (entry.contains("commands")) {
            if (!entry["commands"].is_object())
                throw Failure{at + ": `commands` is not an object"};
            p.allow_commands = string_list(entry["commands"], "allow", at);
            p.deny_commands = string_list(entry["commands"], "deny", at);
        }
        if (entry.contains("scope")) {
            if (!entry["scope"].is_object())
                throw Failure{at + ": `scope` is not an object"};
            p.scope.allow = entry_list(entry["scope"], "allow", at);
            p.scope.deny = entry_list(entry["scope"], "deny", at);
        }
        add_permission(id, std::move(p));
    }
    // A set identifier must differ from every permission and every other set. Permissions are all
    // parsed before sets, so the check sees all of them.
    auto add_set = [&](const std::string& id, std::vector<std::string> members) {
        if (m.permissions.contains(id) || !m.sets.emplace(id, std::move(members)).second)
            throw Failure{where + ": " + id + " defined twice"};
    };
    for (const json& entry : entry_list(doc, "sets", where)) {
        if (!entry.contains("identifier") || !entry["identifier"].is_string())
            throw Failure{where + ": a set without `identifier`"};
        const std::string id = entry["identifier"].get<std::string>();
        add_set(id, string_list(entry, "permissions", where + " " + id));
    }
    if (doc.contains("default")) {
        if (!doc["default"].is_object())
            throw Failure{where + ": `default` is not an object"};
        // The "default" object becomes a set named "default" and clashes with a set or permission
        // of that name.
        add_set("default", string_list(doc["default"], "permissions", where + " default"));
    }
    return m;
}

// "fs:allow-open" -> ("fs", "allow-open"); "core:window:default" -> ("window", "default");
// "core:default" -> ("core", "default"). A name without a colon belongs to `home_service`.
std::pair<std::string, std::string> split_reference(const std::string& ref,
                                                    const std::string& home_service) {
    // A ref with an empty head, such as ":x", yields an empty service, which walk rejects.
    // "core:x" with no second colon keeps "core" as the service.
    const auto first = ref.find(':');
    if (first == std::string::npos)
        return {home_service, ref};
    std::string head = ref.substr(0, first);
    std::string rest = ref.substr(first + 1);
    if (head == "core") {
        const auto second = rest.find(':');
        if (second != std::string::npos)
            return {rest.substr(0, second), rest.substr(second + 1)};
    }
    return {head, rest};
}

// What one capability entry comes to once its sets are expanded.
struct Expansion {
    std::vector<std::pair<std::string, std::string>> allowed;  // (service, command), in order
    std::vector<std::pair<std::string, std::string>> denied;
    std::vector<std::pair<std::string, ScopeEntries>> global_scope;  // (service, entries)
    ScopeEntries command_scope;  // scope of permissions that also grant commands
};

class Resolver {
  public:
    explicit Resolver(std::map<std::string, Manifest> manifests)
        : manifests_(std::move(manifests)) {}

    // The visited and seen sets live for one expand call only. Duplicates are therefore dropped
    // within one capability entry, but the same command reached from two entries gets two records.
    Expansion expand(const std::string& ref) {
        Expansion out;
        std::set<std::pair<std::string, std::string>> visited;
        std::set<std::pair<std::string, std::string>> seen_allow, seen_deny;
        // The empty context service makes a ref without a colon name no service. add_capability
        // rejects such refs before calling.
        walk(ref, "", out, visited, seen_allow, seen_deny, 0);
        return out;
    }

  private:
    void walk(const std::string& ref, const std::string& context_service, Expansion& out,
              std::set<std::pair<std::string, std::string>>& visited,
              std::set<std::pair<std::string, std::string>>& seen_allow,
              std::set<std::pair<std::string, std::string>>& seen_deny, int depth) {
        // `visited` already stops cycles, so this guard only bounds how deeply distinct sets may
        // nest.
        if (depth > 32)
            throw Failure{"permission sets nest too deeply at " + ref};
        // Set members are resolved with the set's own service as context. "allow-x" inside an fs
        // set therefore means fs:allow-x.
        auto [service, id] = split_reference(ref, context_service);
        if (service.empty())
            throw Failure{"permission " + ref + " names no service"};
        auto found = manifests_.find(service);
        if (found == manifests_.end())
            throw Failure{"unknown service in permission " + ref};
        // A (service, id) pair already expanded in this call contributes nothing again. This
        // covers cycles and members shared by several sets.
        if (!visited.emplace(service, id).second)
            return;
        const Manifest& m = found->second;
        if (auto set = m.sets.find(id); set != m.sets.end()) {
            for (const std::string& member : set->second)
                walk(member, service, out, visited, seen_allow, seen_deny, depth + 1);
            return;
        }
        auto perm = m.permissions.find(id);
        if (perm == m.permissions.end())
            throw Failure{"unknown permission " + id + " of service " + service};
        const Permission& p = perm->second;
        for (const std::string& c : p.allow_commands)
            if (seen_allow.emplace(service, c).second)
                out.allowed.emplace_back(service, c);
        for (const std::string& c : p.deny_commands)
            if (seen_deny.emplace(service, c).second)
                out.denied.emplace_back(service, c);
        if (p.scope.allow.empty() && p.scope.deny.empty())
            return;
        // A scope on a permission with no commands becomes the service's global scope. Otherwise
        // it is pooled into `command_scope` for the whole expansion, not tied to the permission's
        // own commands.
        if (p.allow_commands.empty() && p.deny_commands.empty()) {
            out.global_scope.emplace_back(service, p.scope);
        } else {
            auto& cs = out.command_scope;
            cs.allow.insert(cs.allow.end(), p.scope.allow.begin(), p.scope.allow.end());
            cs.deny.insert(cs.deny.end(), p.scope.deny.begin(), p.scope.deny.end());
        }
    }

    std::map<std::string, Manifest> manifests_;
};

// `next_scope_id` is shared across all capabilities, so scope ids stay unique in `set`.
void add_capability(PermissionSet& set, Resolver& resolver, std::string_view text,
                    std::string_view file, int& next_scope_id) {
    const std::string where(file);
    json cap = json::parse(text, nullptr, false);
    if (cap.is_discarded() || !cap.is_object())
        throw Failure{where + ": not a JSON object"};
    if (cap.contains("remote"))
        throw Failure{where + ": remote content is not supported"};
    GrantRecord base;
    // "local" defaults to true. Both an explicit false and any "remote" key reject the file.
    base.context = cap.value("local", true) ? ExecutionContext::local : ExecutionContext::remote;
    if (base.context != ExecutionContext::local)
        throw Failure{where + ": remote content is not supported"};
    base.windows = string_list(cap, "windows", where);
    base.webviews = string_list(cap, "webviews", where);
    if (base.windows.empty() && base.webviews.empty())
        throw Failure{where + ": names no window"};
    if (!cap.contains("permissions") || !cap["permissions"].is_array())
        throw Failure{where + ": no `permissions`"};

    // Each entry is either a reference string, or an object with "identifier" and its own
    // "allow"/"deny" scope entries.
    for (const json& entry : cap["permissions"]) {
        std::string ref;
        ScopeEntries own_scope;
        if (entry.is_string()) {
            ref = entry.get<std::string>();
        } else if (entry.is_object() && entry.contains("identifier") &&
                   entry["identifier"].is_string()) {
            ref = entry["identifier"].get<std::string>();
            own_scope.allow = entry_list(entry, "allow", where + " " + ref);
            own_scope.deny = entry_list(entry, "deny", where + " " + ref);
        } else {
            throw Failure{where +
                          ": a permission entry is neither a name nor an object with `identifier`"};
        }
        if (ref.find(':') == std::string::npos)
            throw Failure{where + ": permission " + ref + " names no service"};

        Expansion ex = resolver.expand(ref);
        // The entry's own scope comes first, followed by the scope pooled from the expanded
        // permissions.
        ScopeEntries scope = std::move(own_scope);
        scope.allow.insert(scope.allow.end(), ex.command_scope.allow.begin(),
                           ex.command_scope.allow.end());
        scope.deny.insert(scope.deny.end(), ex.command_scope.deny.begin(),
                          ex.command_scope.deny.end());

        GrantRecord record = base;
        // Only a non-empty scope gets an id. Every command of this entry then shares it: if
        // "fs:default" allows two commands and the next id is 3, both keys get records pointing at
        // scope 3.
        if (!scope.allow.empty() || !scope.deny.empty()) {
            record.command_scope = next_scope_id;
            set.command_scopes.emplace(next_scope_id, std::move(scope));
            ++next_scope_id;
        }
        for (const auto& [service, command] : ex.allowed)
            set.allowed["plugin:" + service + "|" + command].push_back(record);
        for (const auto& [service, command] : ex.denied)
            set.denied["plugin:" + service + "|" + command].push_back(record);
        // Global scopes accumulate per service across all capabilities, with no link to a window
        // or record.
        for (const auto& [service, entries] : ex.global_scope) {
            ScopeEntries& global = set.global_scopes[service];
            global.allow.insert(global.allow.end(), entries.allow.begin(), entries.allow.end());
            global.deny.insert(global.deny.end(), entries.deny.begin(), entries.deny.end());
        }
    }
}

bool label_matches(const std::vector<std::string>& patterns, std::string_view label) {
    // An empty label matches no pattern list, however broad.
    if (label.empty())
        return false;
    return any_glob_matches(patterns, label, '\0');
}

bool record_matches(const GrantRecord& r, std::string_view window, std::string_view webview,
                    bool local) {
    // The record's context must equal the caller's. Then a match on either the window label or the
    // webview label is enough.
    const ExecutionContext ctx = local ? ExecutionContext::local : ExecutionContext::remote;
    if (r.context != ctx)
        return false;
    return label_matches(r.windows, window) || label_matches(r.webviews, webview);
}

}  // namespace

// Manifests are parsed first and named by 1-based position in error texts. Two manifests for one
// service fail the build. On any failure only `result.error` is filled.
PermissionSetResult build_permission_set_from(const std::vector<std::string_view>& capabilities,
                                              const std::vector<std::string_view>& manifests) {
    PermissionSetResult result;
    try {
        std::map<std::string, Manifest> by_service;
        for (std::size_t i = 0; i < manifests.size(); ++i) {
            Manifest m =
                parse_manifest(manifests[i], "permission manifest " + std::to_string(i + 1));
            const std::string service = m.service;
            if (!by_service.emplace(service, std::move(m)).second)
                throw Failure{"two permission manifests for service " + service};
        }
        Resolver resolver(std::move(by_service));
        PermissionSet set;
        // Scope ids start at 1.
        int next_scope_id = 1;
        for (std::size_t i = 0; i < capabilities.size(); ++i)
            add_capability(set, resolver, capabilities[i], "capability " + std::to_string(i + 1),
                           next_scope_id);
        result.set = std::move(set);
    } catch (const Failure& f) {
        result.error = f.text;
    } catch (const std::exception& e) {
        result.error = std::string("malformed permission data: ") + e.what();
    }
    return result;
}

PermissionSetResult build_permission_set() {
    std::vector<std::string_view> capabilities, manifests;
    // Only the JSON is passed on, so error texts name files by position, such as "capability 2",
    // not by file name.
    for (const EmbeddedManifest& m : embedded_capabilities()) capabilities.push_back(m.json);
    for (const EmbeddedManifest& m : embedded_permission_manifests()) manifests.push_back(m.json);
    return build_permission_set_from(capabilities, manifests);
}

// Keys without "plugin:" are the host's own commands: they are allowed only for local content and
// carry no grants. A plugin key needs a '|' after the prefix. A matching deny record refuses at
// once, whatever allows exist. Otherwise the matching allow records become the grants, and none
// means refusal, for example "Command plugin:fs|read_file not allowed by ACL".
AccessDecision resolve_access(const PermissionSet& set, std::string_view key,
                              std::string_view window_label, std::string_view webview_label,
                              bool local_origin) {
    AccessDecision decision;
    const std::string refusal = "Command " + std::string(key) + " not allowed by ACL";
    constexpr std::string_view prefix = "plugin:";
    if (!key.starts_with(prefix)) {
        // The host's own commands: no table entry; local content only.
        if (!local_origin)
            decision.refusal = refusal;
        return decision;
    }
    const std::string k(key);
    if (k.find('|', prefix.size()) == std::string::npos) {
        decision.refusal = refusal;
        return decision;
    }
    if (auto denied = set.denied.find(k); denied != set.denied.end()) {
        for (const GrantRecord& r : denied->second) {
            if (record_matches(r, window_label, webview_label, local_origin)) {
                decision.refusal = refusal;
                return decision;
            }
        }
    }
    if (auto allowed = set.allowed.find(k); allowed != set.allowed.end()) {
        for (const GrantRecord& r : allowed->second)
            if (record_matches(r, window_label, webview_label, local_origin))
                decision.grants.push_back(r);
    }
    if (decision.grants.empty())
        decision.refusal = refusal;
    return decision;
}

// The scopes of every allow record under `key` are merged, with no check of window, webview or
// context. An unknown key yields empty entries.
ScopeEntries command_scopes_of(const PermissionSet& set, std::string_view key) {
    ScopeEntries out;
    auto found = set.allowed.find(std::string(key));
    if (found == set.allowed.end())
        return out;
    for (const GrantRecord& r : found->second) {
        // A record without a scope id adds nothing.
        if (!r.command_scope)
            continue;
        auto scope = set.command_scopes.find(*r.command_scope);
        if (scope == set.command_scopes.end())
            continue;
        out.allow.insert(out.allow.end(), scope->second.allow.begin(), scope->second.allow.end());
        out.deny.insert(out.deny.end(), scope->second.deny.begin(), scope->second.deny.end());
    }
    return out;
}

}  // namespace kestrane
