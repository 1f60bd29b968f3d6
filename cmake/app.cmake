# The host's window layer (GTK 3 + WebKitGTK 4.1), the configuration record and the window icon
# compiled in, and the install rules (executable, desktop entry, hicolor icons).

pkg_check_modules(KESTRANE_WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 libsoup-3.0)
find_package(nlohmann_json REQUIRED)
target_link_libraries(kestrane_host PUBLIC PkgConfig::KESTRANE_WEBKIT nlohmann_json::nlohmann_json)

set(KESTRANE_AUTHORS "kestrane" CACHE STRING "Author credit in the package information")
set_property(SOURCE "${CMAKE_SOURCE_DIR}/src/framework/app_context.cpp" APPEND PROPERTY
  COMPILE_DEFINITIONS "KESTRANE_AUTHORS=\"${KESTRANE_AUTHORS}\"")

# The configuration record (NUL-terminated) and the 32 x 32 RGBA window icon, linked in as they
# are stored under manifest/.
enable_language(ASM)
set(KESTRANE_APP_CONFIG "${CMAKE_SOURCE_DIR}/manifest/kestrane.conf.json")
set(KESTRANE_WINDOW_ICON "${CMAKE_SOURCE_DIR}/manifest/icons/window-32x32.rgba")
set(KESTRANE_APP_DATA_S "${CMAKE_BINARY_DIR}/generated/app_data.S")
file(CONFIGURE OUTPUT "${KESTRANE_APP_DATA_S}" CONTENT [=[
	.section .rodata.kestrane_app,"a"
	.globl kestrane_app_config_start
	.hidden kestrane_app_config_start
	.globl kestrane_app_config_end
	.hidden kestrane_app_config_end
kestrane_app_config_start:
	.incbin "${KESTRANE_APP_CONFIG}"
kestrane_app_config_end:
	.byte 0
	.balign 16
	.globl kestrane_window_icon_start
	.hidden kestrane_window_icon_start
	.globl kestrane_window_icon_end
	.hidden kestrane_window_icon_end
kestrane_window_icon_start:
	.incbin "${KESTRANE_WINDOW_ICON}"
kestrane_window_icon_end:
	.section .note.GNU-stack,"",@progbits
]=])
set_source_files_properties("${KESTRANE_APP_DATA_S}" PROPERTIES
  OBJECT_DEPENDS "${KESTRANE_APP_CONFIG};${KESTRANE_WINDOW_ICON}")
target_sources(kestrane_host PRIVATE "${KESTRANE_APP_DATA_S}")

# make install: the executable, its desktop entry and the icons in the hicolor theme.
include(GNUInstallDirs)
install(TARGETS kestrane-calculator RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${CMAKE_SOURCE_DIR}/manifest/com.kestrane.desktop.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
foreach(icon "32x32:32x32.png" "128x128:128x128.png" "256x256:128x128@2x.png")
  string(REPLACE ":" ";" parts "${icon}")
  list(GET parts 0 size)
  list(GET parts 1 file)
  install(FILES "${CMAKE_SOURCE_DIR}/manifest/icons/${file}"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps"
    RENAME "com.kestrane.desktop.png")
endforeach()
