# Benchmark programs (built on demand by bench/host_start.sh, not by the default build).
add_executable(asset_serve_bench EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/asset_serve_bench.cpp")
target_link_libraries(asset_serve_bench PRIVATE kestrane_host)
add_executable(bare_webview EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/bare_webview.cpp")
target_link_libraries(bare_webview PRIVATE PkgConfig::KESTRANE_WEBKIT)
