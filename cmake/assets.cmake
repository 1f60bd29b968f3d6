# The embedded asset table: every file of the page build (KESTRANE_DIST_DIR, dist/ by default)
# compressed with brotli by asset_table_gen and linked into the host with .incbin.

enable_language(ASM)
pkg_check_modules(KESTRANE_BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)

add_executable(asset_table_gen "${CMAKE_SOURCE_DIR}/scripts/asset_table_gen.cpp")
target_link_libraries(asset_table_gen PRIVATE PkgConfig::KESTRANE_BROTLI)

file(GLOB_RECURSE KESTRANE_DIST_FILES CONFIGURE_DEPENDS "${KESTRANE_DIST_DIR}/*")
if(NOT EXISTS "${KESTRANE_DIST_DIR}/index.html")
  message(STATUS "No page build in ${KESTRANE_DIST_DIR} yet: build it (make page) before the host")
endif()

set(KESTRANE_ASSET_OUT "${CMAKE_BINARY_DIR}/generated/assets")
add_custom_command(
  OUTPUT "${KESTRANE_ASSET_OUT}/asset_blobs.S" "${KESTRANE_ASSET_OUT}/asset_table.cpp"
  COMMAND asset_table_gen "${KESTRANE_DIST_DIR}" "${KESTRANE_ASSET_OUT}"
  DEPENDS asset_table_gen ${KESTRANE_DIST_FILES}
  COMMENT "Compressing the page build into the asset table"
  VERBATIM)
target_sources(kestrane_host PRIVATE
  "${KESTRANE_ASSET_OUT}/asset_blobs.S" "${KESTRANE_ASSET_OUT}/asset_table.cpp")
target_link_libraries(kestrane_host PUBLIC PkgConfig::KESTRANE_BROTLI)
