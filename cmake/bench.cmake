# Benchmark programs (built on demand by the scripts of bench/, not by the default build).
add_executable(asset_serve_bench EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/asset_serve_bench.cpp")
target_link_libraries(asset_serve_bench PRIVATE kestrane_host)
add_executable(bare_webview EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/bare_webview.cpp")
target_link_libraries(bare_webview PRIVATE PkgConfig::KESTRANE_WEBKIT)
# Times a program's start from outside through X events and sums its processes' memory.
find_package(X11)
if(X11_FOUND)
  add_executable(start_probe EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/start_probe.c")
  target_link_libraries(start_probe PRIVATE X11::X11)
  # Times input from outside: an event through XTEST to the first change of a window's pixels.
  if(X11_XTest_FOUND AND X11_Xdamage_FOUND)
    add_executable(pixel_probe EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/bench/pixel_probe.c")
    target_link_libraries(pixel_probe PRIVATE X11::X11 X11::Xtst X11::Xdamage)
  endif()
endif()
# Gives a program's web view the hardware acceleration policy named in the environment.
add_library(webview_settings_preload MODULE EXCLUDE_FROM_ALL
            "${CMAKE_SOURCE_DIR}/bench/webview_settings_preload.c")
target_link_libraries(webview_settings_preload PRIVATE PkgConfig::KESTRANE_WEBKIT ${CMAKE_DL_LIBS})
