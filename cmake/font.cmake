# The stroked triplex font: the Hershey "Roman triplex" glyphs of Debian's hershey-fonts-data,
# built into the binary so that nothing is looked up at run time. At build time the font file
# becomes a generated C++ source holding its bytes; the rasteriser's own reader parses them at
# the first text call.
#
# Included by CMakeLists.txt, this file sets up the generation step and names its output
# QV_TRIPLEX_SOURCE, which the platform library compiles. Run with `cmake -P`, it is that step:
# it reads QV_FONT_IN and writes QV_FONT_OUT.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${QV_FONT_IN}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  # Sixteen bytes to a line.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
  file(WRITE "${QV_FONT_OUT}.tmp"
    "// Generated from ${QV_FONT_IN} by cmake/font.cmake; do not edit.\n"
    "#include <cstddef>\n\n"
    "namespace qv::raster {\n\n"
    "extern const unsigned char kTriplexFontFile[];\n"
    "extern const std::size_t kTriplexFontFileSize;\n\n"
    "const unsigned char kTriplexFontFile[] = {\n    ${bytes}\n};\n"
    "const std::size_t kTriplexFontFileSize = ${size};\n\n"
    "}  // namespace qv::raster\n")
  file(COPY_FILE "${QV_FONT_OUT}.tmp" "${QV_FONT_OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${QV_FONT_OUT}.tmp")
  return()
endif()

set(QV_TRIPLEX_FONT "/usr/share/hershey-fonts/rowmant.jhf" CACHE FILEPATH
    "The Hershey Roman triplex font file (Debian package hershey-fonts-data)")
if(NOT EXISTS "${QV_TRIPLEX_FONT}")
  message(FATAL_ERROR "The stroked font ${QV_TRIPLEX_FONT} is missing: install the Debian "
                      "package hershey-fonts-data (scripts/deps does), or set QV_TRIPLEX_FONT.")
endif()

set(QV_TRIPLEX_SOURCE "${CMAKE_BINARY_DIR}/generated/triplex_font_file.cpp")
add_custom_command(
  OUTPUT "${QV_TRIPLEX_SOURCE}"
  COMMAND ${CMAKE_COMMAND} -DQV_FONT_IN=${QV_TRIPLEX_FONT} -DQV_FONT_OUT=${QV_TRIPLEX_SOURCE}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS "${QV_TRIPLEX_FONT}" "${CMAKE_CURRENT_LIST_FILE}"
  COMMENT "Building the triplex font into the program"
  VERBATIM)
