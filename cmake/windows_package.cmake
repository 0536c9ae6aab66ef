# The zip that `make windows` leaves in dist/: quorvane-VERSION-windows-x64.zip, holding a folder
# of the same name with quorvane.exe, quorvane.scr (both stripped), README.txt, LICENSE.txt and
# FONTS.txt, the texts with Windows' line ends. Included by CMakeLists.txt on Windows.

set(QV_DIST_DIR "${PROJECT_SOURCE_DIR}/dist" CACHE PATH "Where the Windows zip goes")
set(QV_ZIP_NAME "quorvane-${PROJECT_VERSION}-windows-x64")
set(QV_ZIP "${QV_DIST_DIR}/${QV_ZIP_NAME}.zip")
set(qv_zip_root "${CMAKE_BINARY_DIR}/zip")
set(qv_zip_texts "${CMAKE_BINARY_DIR}/zip-texts")

# The texts, made at configure time with CRLF line ends (the README with its version).
configure_file(data/windows/README.txt "${qv_zip_texts}/README.txt" @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE "${qv_zip_texts}/LICENSE.txt" @ONLY NEWLINE_STYLE CRLF)
configure_file(data/FONTS "${qv_zip_texts}/FONTS.txt" @ONLY NEWLINE_STYLE CRLF)

set(qv_stage "${qv_zip_root}/${QV_ZIP_NAME}")
add_custom_command(
  OUTPUT "${QV_ZIP}"
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${qv_zip_root}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${qv_stage}" "${QV_DIST_DIR}"
  COMMAND ${CMAKE_STRIP} -o "${qv_stage}/quorvane.exe" "$<TARGET_FILE:quorvane>"
  COMMAND ${CMAKE_STRIP} -o "${qv_stage}/quorvane.scr" "$<TARGET_FILE:quorvane_scr>"
  COMMAND ${CMAKE_COMMAND} -E copy "${qv_zip_texts}/README.txt" "${qv_zip_texts}/LICENSE.txt"
          "${qv_zip_texts}/FONTS.txt" "${qv_stage}/"
  COMMAND ${CMAKE_COMMAND} -E rm -f "${QV_ZIP}"
  COMMAND ${CMAKE_COMMAND} -E chdir "${qv_zip_root}" ${CMAKE_COMMAND} -E tar cf "${QV_ZIP}"
          --format=zip "${QV_ZIP_NAME}"
  DEPENDS quorvane quorvane_scr "${qv_zip_texts}/README.txt" "${qv_zip_texts}/LICENSE.txt"
          "${qv_zip_texts}/FONTS.txt"
  COMMENT "Packing ${QV_ZIP_NAME}.zip"
  VERBATIM)
add_custom_target(qv_zip ALL DEPENDS "${QV_ZIP}")

# The installer beside the zip (data/windows/installer.nsi), made from the zip's folder with
# NSIS when it is installed (scripts/deps windows installs it).
find_program(QV_MAKENSIS makensis)
if(QV_MAKENSIS)
  set(QV_SETUP "${QV_DIST_DIR}/${QV_ZIP_NAME}-setup.exe")
  set(qv_setup_stage "${CMAKE_BINARY_DIR}/setup")
  add_custom_command(
    OUTPUT "${QV_SETUP}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${qv_setup_stage}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${qv_stage}" "${qv_setup_stage}"
    COMMAND ${CMAKE_COMMAND} -E copy "${QV_ICON_ICO}" "${qv_setup_stage}/quorvane.ico"
    COMMAND "${QV_MAKENSIS}" -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${qv_setup_stage}
            -DOUTFILE=${QV_SETUP} "${PROJECT_SOURCE_DIR}/data/windows/installer.nsi"
    DEPENDS "${QV_ZIP}" "${PROJECT_SOURCE_DIR}/data/windows/installer.nsi" qv_icons
    COMMENT "Making ${QV_ZIP_NAME}-setup.exe"
    VERBATIM)
  add_custom_target(qv_setup ALL DEPENDS "${QV_SETUP}")
endif()
