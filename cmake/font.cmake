# The stroked fonts: the Hershey "Roman triplex" glyphs of Debian's hershey-fonts-data, and the
# single-stroke "Roman simplex" glyphs that stand in for them where triplex text is too small for
# its strokes to be told apart, with the grave accent of "Roman complex" (simplex draws it as a
# quote turned round, which at that size cannot be told from an apostrophe). All are built into
# the binary so that nothing is looked up at run time. At build time each font file becomes a
# generated C++ source holding its bytes; the rasteriser's own reader parses them at the first
# text call.
#
# Included by CMakeLists.txt, this file sets up the generation steps and names their outputs
# QV_TRIPLEX_SOURCE, QV_SIMPLEX_SOURCE and QV_COMPLEX_SOURCE, which the platform library
# compiles. Run with `cmake -P`, it is one step: it reads QV_FONT_IN and writes QV_FONT_OUT,
# naming the bytes kQV_FONT_NAMEFontFile.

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
    "extern const unsigned char k${QV_FONT_NAME}FontFile[];\n"
    "extern const std::size_t k${QV_FONT_NAME}FontFileSize;\n\n"
    "const unsigned char k${QV_FONT_NAME}FontFile[] = {\n    ${bytes}\n};\n"
    "const std::size_t k${QV_FONT_NAME}FontFileSize = ${size};\n\n"
    "}  // namespace qv::raster\n")
  file(COPY_FILE "${QV_FONT_OUT}.tmp" "${QV_FONT_OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${QV_FONT_OUT}.tmp")
  return()
endif()

# qv_font(Name FILE): generates the source of FILE's bytes as kNameFontFile, QV_NAME_SOURCE.
function(qv_font name file)
  string(TOLOWER "${name}" lower)
  string(TOUPPER "${name}" upper)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "The stroked font ${file} is missing: install the Debian package "
                        "hershey-fonts-data (scripts/deps does), or set QV_${upper}_FONT.")
  endif()
  set(source "${CMAKE_BINARY_DIR}/generated/${lower}_font_file.cpp")
  add_custom_command(
    OUTPUT "${source}"
    COMMAND ${CMAKE_COMMAND} -DQV_FONT_IN=${file} -DQV_FONT_OUT=${source} -DQV_FONT_NAME=${name}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS "${file}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    COMMENT "Building the ${lower} font into the program"
    VERBATIM)
  set(QV_${upper}_SOURCE "${source}" PARENT_SCOPE)
endfunction()

set(QV_TRIPLEX_FONT "/usr/share/hershey-fonts/rowmant.jhf" CACHE FILEPATH
    "The Hershey Roman triplex font file (Debian package hershey-fonts-data)")
set(QV_SIMPLEX_FONT "/usr/share/hershey-fonts/rowmans.jhf" CACHE FILEPATH
    "The Hershey Roman simplex font file (Debian package hershey-fonts-data)")
set(QV_COMPLEX_FONT "/usr/share/hershey-fonts/timesr.jhf" CACHE FILEPATH
    "The Hershey Roman complex font file (Debian package hershey-fonts-data)")
qv_font(Triplex "${QV_TRIPLEX_FONT}")
qv_font(Simplex "${QV_SIMPLEX_FONT}")
qv_font(Complex "${QV_COMPLEX_FONT}")
