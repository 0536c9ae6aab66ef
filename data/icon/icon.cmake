# The icon: quorvane_icon (render_icon.cpp) draws the mirrored walk with a fixed seed through
# the program's own frame step and rasteriser on the headless backend, and writes the icon theme's
# PNGs (16 to 256 pixels, installed) and the window icon's pixels (built into the window
# backend). Included by CMakeLists.txt before src/platform/sdl, which builds the pixels in; sets
# QV_ICON_SIZES, QV_ICON_DIR and QV_WINDOW_ICON_SOURCE, and for Windows QV_ICON_ICO.

find_package(PNG REQUIRED)

if(CMAKE_CROSSCOMPILING)
  # The tool runs while building: a cross build runs the native build's (make windows builds it
  # first and names it here).
  set(QV_HOST_ICON_TOOL "" CACHE FILEPATH "The native build's quorvane_icon, for a cross build")
  if(NOT QV_HOST_ICON_TOOL)
    message(FATAL_ERROR "A cross build draws its icon with the native build's quorvane_icon: "
                        "set QV_HOST_ICON_TOOL (make windows does)")
  endif()
  set(qv_icon_tool "${QV_HOST_ICON_TOOL}")
else()
  add_executable(quorvane_icon ${CMAKE_CURRENT_LIST_DIR}/render_icon.cpp)
  target_link_libraries(quorvane_icon PRIVATE qv_shell qv_headless PNG::PNG)
  qv_platform_internal(quorvane_icon)
  set(qv_icon_tool quorvane_icon)
endif()

set(QV_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
set(QV_WINDOW_ICON_SOURCE "${CMAKE_BINARY_DIR}/generated/window_icon_pixels.cpp")
# The icon theme's sizes, drawn here and installed by cmake/install.cmake.
set(QV_ICON_SIZES 16 32 48 64 128 256)
set(QV_ICON_PNGS "")
foreach(size IN LISTS QV_ICON_SIZES)
  list(APPEND QV_ICON_PNGS "${QV_ICON_DIR}/${size}x${size}/quorvane.png")
endforeach()
# Windows also takes them as one icon file, QV_ICON_ICO, which its resources build in.
set(qv_icon_ico_args "")
set(QV_ICON_ICO "")
if(WIN32)
  set(QV_ICON_ICO "${QV_ICON_DIR}/quorvane.ico")
  set(qv_icon_ico_args --ico "${QV_ICON_ICO}")
endif()
add_custom_command(
  OUTPUT ${QV_ICON_PNGS} "${QV_WINDOW_ICON_SOURCE}" ${QV_ICON_ICO}
  COMMAND ${qv_icon_tool} ${qv_icon_ico_args} "${QV_ICON_DIR}" "${QV_WINDOW_ICON_SOURCE}"
          ${QV_ICON_SIZES}
  DEPENDS ${qv_icon_tool}
  COMMENT "Drawing the icon"
  VERBATIM)
add_custom_target(qv_icons ALL DEPENDS ${QV_ICON_PNGS} ${QV_ICON_ICO})
