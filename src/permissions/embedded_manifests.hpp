// The capability files and the service permission manifests, compiled into the executable from
// manifest/capabilities/*.json and manifest/permissions/*.json (generated at configure time).
#pragma once

#include <span>
#include <string_view>

namespace kestrane {

struct EmbeddedManifest {
    std::string_view name;  // file name, e.g. "fs.json"
    std::string_view json;
};

std::span<const EmbeddedManifest> embedded_capabilities();
std::span<const EmbeddedManifest> embedded_permission_manifests();

}  // namespace kestrane
