# The icon: quorvane_icon (render_icon.cpp) draws the mirrored walk with a fixed seed through
# the program's own frame step and rasteriser on the headless backend, and writes the icon theme's
# PNGs (16 to 256 pixels, installed) and the window icon's pixels (built into the window
# backend). Included by CMakeLists.txt before src/platform/sdl, which builds the pixels in; sets
# QV_ICON_SIZES, QV_ICON_DIR and QV_WINDOW_ICON_SOURCE.

find_package(PNG REQUIRED)

add_executable(quorvane_icon ${CMAKE_CURRENT_LIST_DIR}/render_icon.cpp)
target_link_libraries(quorvane_icon PRIVATE qv_shell qv_headless PNG::PNG)
qv_platform_internal(quorvane_icon)

set(QV_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
set(QV_WINDOW_ICON_SOURCE "${CMAKE_BINARY_DIR}/generated/window_icon_pixels.cpp")
# The icon theme's sizes, drawn here and installed by cmake/install.cmake.
set(QV_ICON_SIZES 16 32 48 64 128 256)
set(QV_ICON_PNGS "")
foreach(size IN LISTS QV_ICON_SIZES)
  list(APPEND QV_ICON_PNGS "${QV_ICON_DIR}/${size}x${size}/quorvane.png")
endforeach()
add_custom_command(
  OUTPUT ${QV_ICON_PNGS} "${QV_WINDOW_ICON_SOURCE}"
  COMMAND quorvane_icon "${QV_ICON_DIR}" "${QV_WINDOW_ICON_SOURCE}" ${QV_ICON_SIZES}
  DEPENDS quorvane_icon
  COMMENT "Drawing the icon"
  VERBATIM)
add_custom_target(qv_icons ALL DEPENDS ${QV_ICON_PNGS})
