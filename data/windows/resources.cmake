# The Windows programs' resources: the icon (the icon tool's images in one icon file,
# QV_ICON_ICO of data/icon/icon.cmake), the version information and the manifest, made from
# program.rc.in for each program. Included by CMakeLists.txt on Windows, before the programs.
#
# qv_windows_resources(VAR FILE DESCRIPTION): the resource script for FILE (quorvane.exe,
# quorvane.scr), put in VAR for the program's sources.

function(qv_windows_resources var file description)
  set(QV_RC_FILE "${file}")
  set(QV_RC_DESCRIPTION "${description}")
  set(QV_RC_MANIFEST "${PROJECT_SOURCE_DIR}/data/windows/quorvane.manifest")
  set(rc "${CMAKE_BINARY_DIR}/generated/${file}.rc")
  configure_file("${PROJECT_SOURCE_DIR}/data/windows/program.rc.in" "${rc}" @ONLY)
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS
                              "${QV_ICON_ICO};${QV_RC_MANIFEST}")
  set(${var} "${rc}" PARENT_SCOPE)
endfunction()

qv_windows_resources(QV_WINDOWS_RESOURCES quorvane.exe "Quorvane, a 16-colour graphics toy")
