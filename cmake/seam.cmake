# The platform seam, kept by the build. Program code (src/shell, src/effects, src/ui) sees only
# platform/graphics.h and platform/console.h; the platform core (rasteriser, console services,
# emulated time) and the headless backend never see SDL.
#
# - Platform-internal headers include platform/core/internal.h, which stops the build unless
#   QV_PLATFORM_INTERNAL is defined: qv_platform_internal(target) defines it.
# - qv_no_sdl(target) puts a folder of stand-ins first on the target's include path, one for
#   every SDL2 header under both of its include names (<SDL.h> and <SDL2/SDL.h>), each of which
#   stops the build with a message.

set(QV_SEAM_DIR "${CMAKE_BINARY_DIR}/seam")
if(EMSCRIPTEN)
  # The browser build has no SDL2 of its own; Emscripten's sysroot has SDL headers, which the
  # stand-ins keep out in the same way.
  set(qv_sdl_header_dir "${EMSCRIPTEN_SYSROOT}/include/SDL")
else()
  set(qv_sdl_header_dir "${SDL2_INCLUDEDIR}/SDL2")
endif()
file(GLOB qv_sdl_headers RELATIVE "${qv_sdl_header_dir}" "${qv_sdl_header_dir}/*.h")
if(NOT qv_sdl_headers)
  message(FATAL_ERROR "No SDL2 headers under ${qv_sdl_header_dir} (package libsdl2-dev)")
endif()
foreach(header ${qv_sdl_headers})
  foreach(path "${QV_SEAM_DIR}/${header}" "${QV_SEAM_DIR}/SDL2/${header}")
    file(CONFIGURE OUTPUT "${path}" CONTENT
         "#error \"SDL belongs to src/platform/sdl alone: this file may not include ${header}.\"\n")
  endforeach()
endforeach()

function(qv_platform_internal target)
  target_compile_definitions(${target} PRIVATE QV_PLATFORM_INTERNAL)
endfunction()

function(qv_no_sdl target)
  target_include_directories(${target} BEFORE PRIVATE "${QV_SEAM_DIR}")
endfunction()
