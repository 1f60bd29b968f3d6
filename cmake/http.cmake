# The host command `http_get_json`: libcurl, the desktop proxy settings (gio), and the build
# machine's root certificates compiled into the executable.

pkg_check_modules(KESTRANE_CURL REQUIRED IMPORTED_TARGET libcurl>=7.85)
pkg_check_modules(KESTRANE_GIO REQUIRED IMPORTED_TARGET gio-2.0)
find_package(nlohmann_json 3.10 REQUIRED)
target_link_libraries(kestrane_host PUBLIC PkgConfig::KESTRANE_CURL PkgConfig::KESTRANE_GIO
                                           nlohmann_json::nlohmann_json)

set(KESTRANE_CA_BUNDLE "/etc/ssl/certs/ca-certificates.crt"
    CACHE FILEPATH "PEM bundle of root certificates compiled into the host")
if(NOT EXISTS "${KESTRANE_CA_BUNDLE}")
  message(FATAL_ERROR "No root certificate bundle at ${KESTRANE_CA_BUNDLE} "
                      "(install ca-certificates or set KESTRANE_CA_BUNDLE)")
endif()
if(KESTRANE_CA_BUNDLE MATCHES "[\"\\\\]")
  message(FATAL_ERROR "KESTRANE_CA_BUNDLE must not contain quotes or backslashes")
endif()

# The bundle goes in with .incbin; the object is rebuilt whenever the bundle changes.
set(KESTRANE_CA_BLOB_SOURCE "${CMAKE_BINARY_DIR}/generated/http/ca_bundle_blob.cpp")
file(CONFIGURE OUTPUT "${KESTRANE_CA_BLOB_SOURCE}" @ONLY CONTENT [[
// Generated at configure time: the root certificate bundle, followed by one NUL byte.
__asm__(
    ".section .rodata.kestrane_ca_bundle,\"a\",@progbits\n"
    ".global kestrane_ca_bundle_begin\n"
    ".global kestrane_ca_bundle_end\n"
    ".hidden kestrane_ca_bundle_begin\n"
    ".hidden kestrane_ca_bundle_end\n"
    ".type kestrane_ca_bundle_begin, @object\n"
    ".balign 16\n"
    "kestrane_ca_bundle_begin:\n"
    ".incbin \"@KESTRANE_CA_BUNDLE@\"\n"
    "kestrane_ca_bundle_end:\n"
    ".byte 0\n"
    ".previous\n");
]])
set_source_files_properties("${KESTRANE_CA_BLOB_SOURCE}" PROPERTIES
                            OBJECT_DEPENDS "${KESTRANE_CA_BUNDLE}")
target_sources(kestrane_host PRIVATE "${KESTRANE_CA_BLOB_SOURCE}")

if(TARGET kestrane_tests)
  # The TLS tests make their own untrusted certificate.
  find_package(OpenSSL REQUIRED)
  target_link_libraries(kestrane_tests PRIVATE OpenSSL::SSL OpenSSL::Crypto)
endif()
