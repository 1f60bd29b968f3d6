# The capability and the service permission manifests (manifest/*.json), compiled into the host
# as raw string literals. The generated source is rewritten only when a manifest changes, and a
# changed manifest re-runs the configuration.

find_package(nlohmann_json REQUIRED)
if(NOT TARGET PkgConfig::KESTRANE_GIO)
  pkg_check_modules(KESTRANE_GIO REQUIRED IMPORTED_TARGET gio-2.0)
endif()
target_link_libraries(kestrane_host PUBLIC nlohmann_json::nlohmann_json PkgConfig::KESTRANE_GIO)

file(GLOB KESTRANE_CAPABILITY_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/manifest/capabilities/*.json")
file(GLOB KESTRANE_PERMISSION_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/manifest/permissions/*.json")
list(SORT KESTRANE_CAPABILITY_FILES)
list(SORT KESTRANE_PERMISSION_FILES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${KESTRANE_CAPABILITY_FILES} ${KESTRANE_PERMISSION_FILES})

function(kestrane_manifest_entries out_var)
  set(entries "")
  foreach(file ${ARGN})
    get_filename_component(name "${file}" NAME)
    file(READ "${file}" text)
    string(FIND "${text}" ")kmanifest\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${file} contains the raw-string delimiter")
    endif()
    string(APPEND entries "    {\"${name}\", R\"kmanifest(${text})kmanifest\"},\n")
  endforeach()
  set(${out_var} "${entries}" PARENT_SCOPE)
endfunction()

kestrane_manifest_entries(KESTRANE_CAPABILITY_ENTRIES ${KESTRANE_CAPABILITY_FILES})
kestrane_manifest_entries(KESTRANE_PERMISSION_ENTRIES ${KESTRANE_PERMISSION_FILES})

set(KESTRANE_MANIFESTS_CPP "${CMAKE_BINARY_DIR}/generated/embedded_manifests.cpp")
file(CONFIGURE OUTPUT "${KESTRANE_MANIFESTS_CPP}" @ONLY CONTENT [=[
// Generated from manifest/capabilities/*.json and manifest/permissions/*.json. Do not edit.
#include "permissions/embedded_manifests.hpp"

namespace kestrane {
namespace {
constexpr EmbeddedManifest capability_files[] = {
@KESTRANE_CAPABILITY_ENTRIES@    {"", ""},
};
constexpr EmbeddedManifest permission_files[] = {
@KESTRANE_PERMISSION_ENTRIES@    {"", ""},
};
}  // namespace

std::span<const EmbeddedManifest> embedded_capabilities() {
    return {capability_files, std::size(capability_files) - 1};
}
std::span<const EmbeddedManifest> embedded_permission_manifests() {
    return {permission_files, std::size(permission_files) - 1};
}

}  // namespace kestrane
]=])
target_sources(kestrane_host PRIVATE "${KESTRANE_MANIFESTS_CPP}")
